G10 L20 P#<_coordsys> Z0
