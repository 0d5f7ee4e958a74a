o120 ;Measure Work Offset
G65 P109 Q#<_workoff_useprobe>
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error: Measure Work Offset)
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

o<meas> if[#<_workoff_useprobe> NE 0]
  G65 P110 H2 E-1 Q1 R1 D#<_probe_length> K#<_workoff_swdist> J#<_probe_sizez> F#<_probe_speed> I#<_probe_speed_low>
o<meas> else
  G65 P110 H2 E-1 Q0 R1 D10000 K#<_workoff_swdist> J#<_workoff_size> F#<_workoff_speed> I#<_workoff_speed_low>
o<meas> endif
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Measure Work Offset Measure error)
  M2
o<chk> endif

#<off> = #<_measure_z>
o<st> if[#<_tooloff> NE 0]
  #<off> = [#<off> - #<_tooloff_z>]
o<st> endif
#<off> = [#<off> - #<_coordsys_z>]
#<off> = [#<off> - #<_warp_offset>]
o<st> if[DEF[#<rvalue>,0] EQ 1]
  G92.1 Z#<off>
o<st> endif
#<_return> = #<off>
M99
