G10 L2 P#<_coordsys> A0
