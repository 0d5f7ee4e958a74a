(numbered and named parameters, expressions and functions in words)
G21 G90
#1 = 10
#<width> = 20
#<_depth> = -2.5
#1000 = 3
G0 X#1 Y#<width>
G1 Z#<_depth> F[100 * #1000]
G1 X[#1 + #<width> / 2] Y[SIN[30] * 10]
#2 = [#1 MOD 3]
G1 X#2 Y[ATAN2[1, 1]]
#<_depth> = [#<_depth> - 1]
G1 Z#<_depth>
G1 X[POW[2, 3]] Y[SQRT[16]]
M30
