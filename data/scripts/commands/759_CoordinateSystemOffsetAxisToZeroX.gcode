G10 L2 P#<_coordsys> X0
