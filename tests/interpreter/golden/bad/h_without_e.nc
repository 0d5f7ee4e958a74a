; Word 'H' without required 'E' word
G21 G90
G1 H2 F100
