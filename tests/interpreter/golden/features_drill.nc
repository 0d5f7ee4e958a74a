(Drilling cycles: plain holes under G98 and G99, then pecking with full retract and chip breaking)
G21 G17 G90 G94
G0 X0 Y0 Z10
G98 G81 X10 Y10 R2 Z-3 F120
G99 X20
G80
G0 Z10
G83 X10 Y20 R1 Z-4 Q1.5 F80
G80
G98 G73 X20 Y20 R1 Z-3 Q1 E2 D0.3
G80
G91 G99 G81 X5 R-9 Z-2 L2
G90 G80
M2
