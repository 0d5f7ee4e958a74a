; Tool compensation can not be used with Plane ZX
G21 G90 G17
G10 L1 P1 R2
T1 M6
G41 D1
G18
