G10 L2 P#<_coordsys> Z0
