; P value should be 1 or greater
G21 G90 G17
G0 X0 Y0
G2 X0 Y0 I5 J0 P-3 F100
