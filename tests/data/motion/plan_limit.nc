(Leaves the machine's working range in X)
G21 G90
G0 X10 Y10 Z5
G1 X-50 F1200
M2
