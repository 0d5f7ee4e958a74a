(name,Measure Work Height)
G65 P120 R1
M2
