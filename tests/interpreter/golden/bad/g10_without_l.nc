; Command 'G10' without required 'L' word
G10 P1 X1
