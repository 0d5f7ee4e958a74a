; Unclosed subprocedure 'o2'
G21 G90
G0 X1
O2 sub
G0 X2
M30
