G10 L20 P#<_coordsys> W0
