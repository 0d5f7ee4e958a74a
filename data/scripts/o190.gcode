o190 ;Measure Surface Height
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Surface Height)
  M2
o<chk> endif

#<_return> = NAN[]
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Height)
  M2
o<chk> endif

(print,|!Measure Surface Height)
G65 P102 H2 E-1
#<_return> = #<_measure_z>
M99
