; Arc with zero radius is invalid
G21 G90 G0 X0.00005 Y0
G3 X0 Y0.00005 I-0.00005 J0
