G10 L20 P#<_coordsys> U0 V0
