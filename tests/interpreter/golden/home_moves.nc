(home positions: G28.1 and G30.1 store them, G28 and G30 go there through a point)
G21 G90
G0 X10 Y20 Z30
G28.1
G0 X1 Y2 Z3
G0 Z50
G30.1
G0 X5 Y5 Z5
G28 Z10
G28
G0 X0 Y0 Z0
G30 X3
M30
