; Invalid string
G21 G90
o<a+b> sub
G0 X1
o<a+b> endsub
o<a+b> call
M30
