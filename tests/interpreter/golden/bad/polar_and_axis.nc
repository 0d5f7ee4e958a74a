; Polar coordinates and X word not allowed
G21 G90 G17
G1 @10 ^45 X2 F100
