; Command 'G81' is not implemented
G21 G90 G0 X0 Y0 Z5
G81 X10 Y10 Z-2 R1 F100
