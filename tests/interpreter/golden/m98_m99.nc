(M98 subprogram calls with repetitions, returns with M99)
G21 G90 G0 X0 Y0
M98 P100 L3
G0 X50
M98 P200
G0 Y50
M30
O100
  G91 G1 X1 F500
  G90
M99
O200
  G0 X-1 Y-1
M99
