(Facing: equal levels down to the finishing allowance, the floor again without it, then the bottom)
G21 G17 G90 G94
G0 X0 Y0 Z5
G98 G72 X0 Y0 R0 Z-2 K1.2 Q0.4 W10 H6 D6 P4 F300
G80
M2
