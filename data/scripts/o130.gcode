o130 ;Measure Edge Position
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Edge Position)
  M2
o<chk> endif

#<_return> = NAN[]
#<axis> = #<hvalue>
#<dir> = #<evalue>
o<chk> if[NOTEXISTS[#<hvalue>]]
  (msg,Axis value missing)
  M2
o<chk> endif
o<chk> if[[#<axis> LT 0] OR [#<axis> GT 2]]
  (msg,Axis value incorrect)
  M2
o<chk> endif
o<chk> if[NOTEXISTS[#<evalue>]]
  (msg,Direction value missing)
  M2
o<chk> endif
o<chk> if[[#<dir> NE -1] AND [#<dir> NE 1]]
  (msg,Direction value incorrect)
  M2
o<chk> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

G65 P110 H#<axis> E#<dir> R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Edge Position)
  M2
o<chk> endif

#<_return> = 0
M99
