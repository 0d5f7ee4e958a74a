(Circular pocket: two levels of 1.5 mm entered on a 10 degree helix, then one level straight in)
G21 G17 G90 G94
G0 X0 Y0 Z5
G98 G13 X20 Y10 R1 Z-2 K1.5 W12 D4 P1.5 A10 F200 E60
G80
G0 Z5
G99 G12 X40 Y10 R1 Z-1 W10 D4 P2 Q0.5 F150
G80
M2
