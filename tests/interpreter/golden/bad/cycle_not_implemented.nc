; Cycle is not implemented
G21 G90 G0 X0 Y0 Z5
G72.2
