; Subprocedure 'empty' is empty or can not be read
G21 G90
O<empty> call
