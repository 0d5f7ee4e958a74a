(the machine's records: spindle, coolant, dwell, blending, outputs, pauses)
G21 G90
S12000 M3
G0 X10 Y10
M8
G4 P1.5
M7
M9
G64 P0.05
G61
M5
M62 P3 Q1
M1
G1 X0 F1000
M0
M30
