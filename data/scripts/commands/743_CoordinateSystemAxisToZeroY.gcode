G10 L20 P#<_coordsys> Y0
