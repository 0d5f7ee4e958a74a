G10 L20 P#<_coordsys> A0
