; Coordinate system number is not valid
G21
G10 L2 P1000 X1
