(G65 macro calls: letter arguments as numbered and named locals, repetitions)
G21 G90 G0 X0 Y0
G65 P300 A2 B3
G65 P300 L2 A1 B1
G0 X0 Y0
M30
O300
  G91 G1 X#1 Y#<bvalue> F300
  G90
M99
