(name,Measure CS Height)
G65 P121 R1
M2
