; Value H must be beween 0 and 1
G21
M65 H2 Q1
