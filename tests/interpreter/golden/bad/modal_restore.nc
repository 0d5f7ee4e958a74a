; Modal state can not be restored
G21 G90
G0 X1
M72
