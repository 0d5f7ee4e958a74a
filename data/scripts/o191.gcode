o191 ;Measure Surface Angle 3
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Surface Angle 3)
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
G91 G53 G00 Y-#<dist>
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 3)
  M2
o<chk> endif

#<measureZ1> = #<_measure_z>
#<dx> = [#<dist> * COS[30]]
#<dy> = [#<dist> * SIN[30]]
G91 G53 G00 X[#<dx>] Y[#<dist> + #<dy>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 3)
  M2
o<chk> endif

#<measureZ2> = #<_measure_z>
G91 G53 G00 X[-2*#<dx>]
G90

G65 P110 H2 E-1 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Surface Angle 3)
  M2
o<chk> endif

#<measureZ3> = #<_measure_z>
#<_measure_z> = [[#<measureZ1> + #<measureZ2> + #<measureZ3>] / 3]
G53 G00 X#<startX> Y#<startY>
(print,|!Measure Surface Angle 3)
G65 P102 H2 E-1
#<d12> = [ABS[#<measureZ1> - #<measureZ2>]]
#<d23> = [ABS[#<measureZ2> - #<measureZ3>]]
#<d13> = [ABS[#<measureZ1> - #<measureZ3>]]
#<md> = [MAX3[#<d12>, #<d23>, #<d13>]]
(print,|!  Max delta: #<md>)
#<_return> = #<_measure_z>
M99
