G10 L2 P#<_coordsys> U0 V0
