o192 ;Measure Surface Angle 5
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Surface Angle 5)
  M2
o<chk> endif

#<_return> = NAN[]
#<dist> = [#<dvalue>/2]
o<chk> if[NOTEXISTS[#<dist>]]
  (msg,Distance value missing)
  M2
o<chk> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

#<startX> = #<_machine_x>
#<startY> = #<_machine_y>

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 5)
  M2
o<chk> endif

#<measureZ0> = #<_measure_z>
G91 G53 G00 X[-#<dist>] Y[-#<dist>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 5)
  M2
o<chk> endif

#<measureZ1> = #<_measure_z>
G91 G53 G00 X[2*#<dist>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 5)
  M2
o<chk> endif

#<measureZ2> = #<_measure_z>
G91 G53 G00 Y[2*#<dist>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 5)
  M2
o<chk> endif

#<measureZ3> = #<_measure_z>
G91 G53 G00 X[-2*#<dist>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 5)
  M2
o<chk> endif

#<measureZ4> = #<_measure_z>
#<_measure_z> = #<measureZ0>
G53 G00 X#<startX> Y#<startY>
(print,|!Measure Surface Angle 5)
G65 P102 H2 E-1
#<d1> = [ABS[#<measureZ0> - #<measureZ1>]]
#<d2> = [ABS[#<measureZ0> - #<measureZ2>]]
#<d3> = [ABS[#<measureZ0> - #<measureZ3>]]
#<d4> = [ABS[#<measureZ0> - #<measureZ4>]]
#<md> = [MAX[MAX[#<d1>, #<d2>], MAX[#<d3>, #<d4>]]]
(print,|!  Max delta: #<md>)
#<_return> = #<_measure_z>
M99
