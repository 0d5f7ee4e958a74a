; Settings number is not valid
G21
G10 L4 P1 X1
