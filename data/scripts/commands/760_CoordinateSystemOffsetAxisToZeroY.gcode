G10 L2 P#<_coordsys> Y0
