; Subprocedure 'O7' does not exists
G21 G90
M98 P7
