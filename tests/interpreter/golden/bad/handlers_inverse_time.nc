; Inverse time move without F word is not valid
G21 G90 G93
G1 X10
