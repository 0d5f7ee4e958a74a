(tool length offsets from the tool table: run with --tools tools.tbl)
G21 G90 G17
G0 X0 Y0 Z0
T1 M6
G43 H1 G0 Z0
G0 X10 Z5
G43 H2 G0 Z0
G49 G0 Z0
T3 M6
G43 G0 Z0 (the current tool)
G43.1 Z3
G0 Z0
G49 G0 Z10
M30
