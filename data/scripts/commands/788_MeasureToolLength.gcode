(name,Measure Tool Length)
G65 P122 R1
M2
