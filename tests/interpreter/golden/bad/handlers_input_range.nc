; Value P must be beween 1 and 8
G21 G90
M59 P9
