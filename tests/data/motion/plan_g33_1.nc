(Rigid tapping at a pitch of 1 mm: in, reverse, back out)
G21 G90
G0 X0 Y0 Z5
M3 S300
G33.1 Z-4 K1
M5
M2
