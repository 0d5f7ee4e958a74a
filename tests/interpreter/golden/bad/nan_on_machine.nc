; Invalid number 'NAN'
G21 G90
G1 X1 Z#<unset> F100
