(name,Measure Current Tool)
G65 P122 Q#<_current_tool> R2
M2
