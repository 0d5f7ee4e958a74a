; Word 'Q' without command that uses it
G21 G90
G0 X1 Q5
