o131 ;Measure Edge Find
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Edge Find)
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
o<chk> if[DEF[#<dvalue>,0] LE 0]
  (msg,Distance value incorrect)
  M2
o<chk> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

o<meas> if[NOTEXISTS[#<kvalue>]]
  G65 P110 H2 E-1 R0
  o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
    (msg,Measure error: Measure Edge Find)
    M2
  o<chk> endif

  #<measureZ> = #<_measure_z>
o<meas> else
  #<measureZ> = #<kvalue>
o<meas> endif
#<_return> = NAN[]
#<travelZ> = [#<measureZ> + #<_probe_trav> + #<_probe_sizez>]
G53 G00 Z#<travelZ>
G91 G53 G00 H#<axis> E[#<dir> * [#<dist> + 2 * #<_probe_size_axis|#<axis>>]]
G90

(The search ends after a bounded number of steps outwards.)
#<found> = 0
#<pass> = 0
o<st> while[[#<found> EQ 0] AND [#<pass> LT 20]]
  #<pass> = [#<pass> + 1]
  M11P0
  G53 G38.3 Z[#<measureZ> - #<_probe_trav>] F#<_probe_speed>
  o<mov> if[#<_probe> EQ 0]
    M11P1
    #<found> = 1
  o<mov> else
    G91 G53 G00 Z#<_probe_swdist>
    G90
    M11P1
    G53 G00 Z#<travelZ>
    G91 G53 G00 H#<axis> E[#<dir> * [#<dist> / 4 + 2 * #<_probe_size_axis|#<axis>>]]
    G90
  o<mov> endif
o<st> endwhile
o<chk> if[#<found> EQ 0]
  (msg,Measure error: Measure Edge Find)
  M2
o<chk> endif

#<_return> = 0
M99
