; Arc without IJK or R is not valid
G21 G90 G0 X0 Y0
G2 X10 Y0
