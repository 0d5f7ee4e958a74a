(A blended corner on a leg of 0.2 mm, then a helix)
G21 G90
G0 X0 Y0 Z0
G1 X10 F6000
G1 X10.2
G1 X10.2 Y10
G2 X10.2 Y10 I-5 J0 Z-2 P3 F3000
M2
