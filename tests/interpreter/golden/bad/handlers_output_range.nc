; Value P must be beween 1 and 32
G21
M62 P33 Q1
