o145 ;Measure Outside Corner
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Outside Corner)
  M2
o<chk> endif

#<_return> = NAN[]
#<axis> = #<hvalue>
#<dir> = #<evalue>
#<dist> = #<dvalue>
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
o<chk> if[DEF[#<dvalue>,0] LE 0]
  (msg,Size value incorrect)
  M2
o<chk> endif
o<st> if[[#<axis> EQ 0] AND [#<dir> EQ 1]]
  #<axis2> = 1
  #<dir2> = 1
o<st> elseif[[#<axis> EQ 0] AND [#<dir> EQ -1]]
  #<axis2> = 1
  #<dir2> = -1
o<st> elseif[[#<axis> EQ 1] AND [#<dir> EQ 1]]
  #<axis2> = 0
  #<dir2> = -1
o<st> elseif[[#<axis> EQ 1] AND [#<dir> EQ -1]]
  #<axis2> = 0
  #<dir2> = 1
o<st> else
  (msg,Axis and/or Dir values incorrect)
  M2
o<st> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

#<pos> = #<_machine_axis|#<axis>>
G65 P131 H#<axis> E-#<dir> D#<dist>
#<measureZ> = #<_measure_z>
#<travelZ> = [#<measureZ> + #<_probe_trav> + #<_probe_sizez>]

G65 P110 H#<axis> E#<dir> R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Outside Corner)
  M2
o<chk> endif

#<measure1> = #<_measure_axis|#<axis>>
G53 G00 Z#<travelZ>
G53 G00 H#<axis> E#<pos>
G65 P131 H#<axis2> E-#<dir2> D#<dist> K#<measureZ>

G65 P110 H#<axis2> E#<dir2> R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Outside Corner)
  M2
o<chk> endif

#<measure2> = #<_measure_axis|#<axis2>>
G53 G00 Z#<travelZ>
#<_measure_axis|#<axis>> = #<measure1>
#<_measure_axis|#<axis2>> = #<measure2>
G53 G00 X#<_measure_x> Y#<_measure_y>
(print,|!Measure Outside Corner)
G65 P103 H#<axis>
#<_return> = 0
M99
