; Feed rate must be positive
G21 G90
G1 X10 F0
