; Maximum data size is 480
G21
M64 H1 E4 L2 Q1
