o160 ;Measure Slot
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Slot)
  M2
o<chk> endif

#<_return> = NAN[]
#<axis> = #<hvalue>
o<chk> if[NOTEXISTS[#<hvalue>]]
  (msg,Axis value missing)
  M2
o<chk> endif
o<chk> if[[#<axis> LT 0] OR [#<axis> GT 1]]
  (msg,Axis value incorrect)
  M2
o<chk> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

G65 P110 H#<axis> E1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Slot)
  M2
o<chk> endif

#<measure1> = #<_measure_axis|#<axis>>

G65 P110 H#<axis> E-1 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Slot)
  M2
o<chk> endif

#<measure2> = #<_measure_axis|#<axis>>
#<_measure_axis|#<axis>> = [[#<measure1> + #<measure2>] / 2]
#<_measure_size_axis|#<axis>> = [ABS[#<measure1> - #<measure2>]]
G53 G00 H#<axis> E#<_measure_axis|#<axis>>
(print,|!Measure Slot)
G65 P102 H#<axis>
(print,|!  Slot width:)
(print,  $<axis|#<axis>>#<_measure_size_axis|#<axis>>)
#<_return> = 0
M99
