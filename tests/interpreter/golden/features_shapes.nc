(Shapes: a subroutine captured as two shapes, followed twice, text cleared with G6.1)
G21 G17 G90 G91.1
G0 X0 Y0 Z5
G6.2 H1 P7 X100
G6 Z-1
G6 X50 Z-2
G6.1
G6
M30
O7
G0 X0 Y0
G1 X10
G3 X0 Y0 I-5 J0
G0 X20 Y0
G1 X30 Y5
M99
