G10 L2 P#<_coordsys> W0
