(A full circle of radius 5 at a feed far above what the circle allows)
G21 G90
G0 X10 Y0 Z0
G2 X10 Y0 I-5 J0 F6000
M2
