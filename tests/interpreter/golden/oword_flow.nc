(conditionals and loops: if/elseif/else, while, do-while, repeat, break, continue)
G21 G90 G0 X0 Y0 Z0
#1 = 2
O10 if [#1 GT 2]
  G0 X100
O10 elseif [#1 EQ 2]
  G0 X2
O10 else
  G0 X200
O10 endif
#2 = 0
O20 while [#2 LT 3]
  #2 = [#2 + 1]
  G1 Y#2 F100
O20 endwhile
#3 = 0
O30 do
  #3 = [#3 + 1]
  G1 Z[0 - #3]
O30 while [#3 LT 2]
O40 repeat [3]
  G91 G1 X1
  G90
O40 endrepeat
O50 repeat [0]
  G0 X999 (a count of 0 runs no pass)
O50 endrepeat
#4 = 0
O60 while [1]
  #4 = [#4 + 1]
  O61 if [#4 EQ 2]
    O60 continue
  O61 endif
  O62 if [#4 GT 3]
    O60 break
  O62 endif
  G0 Y[10 + #4]
O60 endwhile
G0 X0 Y0 Z0
M30
