; Parameter is out of range '0'
G21
M64 H1 E2
