G10 L20 P#<_coordsys> X0 Y0
