(Threading cycle on a lathe, inside the working range)
G21 G18 G90
M3 S400
G0 X10 Z2
G76 X10 Z-8 P1.5 I-0.5 J0.3 K0.9 R1.5 Q29.5 H1
G0 X10 Z2
M5
M2
