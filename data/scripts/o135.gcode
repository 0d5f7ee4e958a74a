o135 ;Measure Edge Angle
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Edge Angle)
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
o<chk> if[[#<axis> LT 0] OR [#<axis> GT 1]]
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
o<chk> if[NOTEXISTS[#<dvalue>]]
  (msg,Dist value incorrect)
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
  #<dir2> = 1
o<st> elseif[[#<axis> EQ 1] AND [#<dir> EQ -1]]
  #<axis2> = 0
  #<dir2> = -1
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

G65 P110 H#<axis> E#<dir> R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Edge Angle)
  M2
o<chk> endif

#<measure11> = #<_measure_axis|#<axis>>
#<measure12> = #<_measure_axis|#<axis2>>
G91 G53 G00 H#<axis2> E[#<dir2> * #<dist>]
G90

G65 P110 H#<axis> E#<dir> R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure error: Measure Edge Angle)
  M2
o<chk> endif

#<measure21> = #<_measure_axis|#<axis>>
#<measure22> = #<_measure_axis|#<axis2>>
o<st> if[#<axis> EQ 0]
  #<_measure_rot> = ATAN2[[#<measure22> - #<measure12>], [#<measure21> - #<measure11>]]
o<st> else
  #<_measure_rot> = ATAN2[[#<measure21> - #<measure11>], [#<measure22> - #<measure12>]]
o<st> endif
#<_return> = 0
M99
