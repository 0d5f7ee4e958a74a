; Parameter is out of range '2147483647'
G21 G90
M65 H0 Q2147483647 E2
