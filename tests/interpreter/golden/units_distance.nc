(inch and millimetre units, absolute and incremental distance)
G20 G90 G17
G0 X1 Y1 Z0.5
G1 Z-0.1 F10
G91 G1 X1 Y0.5
G2 X1 Y-1 I1 J0 (incremental arc in inches)
G90 G21 G1 X0 Y0 F500
G91 G0 Z10
G1 X-5 Y-5 Z-10
G90 G90.1 G2 X5 Y-5 I0 J-5 (arc centre in absolute IJK)
G91.1 G20 G1 X0.5 Y0.25
G21 G90 G0 X0 Y0 Z0
M2
