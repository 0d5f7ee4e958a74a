(a subroutine file found along the search path, with arguments and a return value)
G21 G90 G0 X0 Y0 Z0
O<probe> call [1] [2.5]
G0 Z#<_return>
O<probe> call [4] [0.5]
M30
