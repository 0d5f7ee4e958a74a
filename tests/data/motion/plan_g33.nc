(Threading at a pitch of 1 mm after the program starts the spindle)
G21 G90
G0 X0 Y0 Z5
M3 S300
G33 Z-5 K1
G0 Z5
M5
M2
