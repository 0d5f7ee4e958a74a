G10 L20 P#<_coordsys> V0
