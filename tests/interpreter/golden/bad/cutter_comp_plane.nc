; Tool compensation can not be used with Plane ZX
G21 G90 G17
G41.1 D4
G18
