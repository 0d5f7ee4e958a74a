(Threading: an external thread with degression, compound angle and a spring pass, then tapered ends)
G21 G18 G90 G94 G8
M3 S400
G0 X10 Z2
M49
G76 X10 Z-12 P1.5 I-0.5 J0.3 K0.9 R1.5 Q29.5 H1
G0 X10 Z2
G76 Z-12 P1 I-0.5 J0.4 K0.6 L3 E1
M5
M2
