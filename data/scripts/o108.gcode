o108 ;Probe Calibration
G65 P109 Q1
o<chk> if[NOTEXISTS[#<_return>]]
  (msg,Probe error)
  M2
o<chk> endif

#<_return> = NAN[]
o<chk> if[NOTEXISTS[#<dvalue>]]
  (msg,Calibration ring size value missing)
  M2
o<chk> endif
M73
G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_0> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_0> = #<_probe_axis|#<axis>>
#<center0_0> = [[#<measure01_0> + #<measure02_0>] / 2]
G53 G00 H#<axis> E#<center0_0>

#<axis> = 1
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure11_0> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure12_0> = #<_probe_axis|#<axis>>
#<center1_0> = [[#<measure11_0> + #<measure12_0>] / 2]
G53 G00 H#<axis> E#<center1_0>

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_0> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_0> = #<_probe_axis|#<axis>>
#<center0_0> = [[#<measure01_0> + #<measure02_0>] / 2]
G53 G00 H#<axis> E#<center0_0>

#<axis> = 1
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure11_0> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure12_0> = #<_probe_axis|#<axis>>

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_0> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_0> = #<_probe_axis|#<axis>>

(msg,Rotate probe to 180 degree!)

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_180> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_180> = #<_probe_axis|#<axis>>
#<center0_180> = [[#<measure01_180> + #<measure02_180>] / 2]
G53 G00 H#<axis> E#<center0_180>

#<axis> = 1
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure11_180> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure12_180> = #<_probe_axis|#<axis>>
#<center1_180> = [[#<measure11_180> + #<measure12_180>] / 2]
G53 G00 H#<axis> E#<center1_180>

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_180> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R0
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_180> = #<_probe_axis|#<axis>>
#<center0_180> = [[#<measure01_180> + #<measure02_180>] / 2]
G53 G00 H#<axis> E#<center0_180>

#<axis> = 1
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure11_180> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure12_180> = #<_probe_axis|#<axis>>

#<axis> = 0
G65 P110 H#<axis> E1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure01_180> = #<_probe_axis|#<axis>>
G65 P110 H#<axis> E-1 J0 R1
o<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]
  (msg,Probe Calibration Measure error)
  M2
o<chk> endif
#<measure02_180> = #<_probe_axis|#<axis>>

#<_probe_sizex> = [[#<dvalue> - [#<measure01_0> - #<measure02_0>]]/2]
#<_probe_sizey> = [[#<dvalue> - [#<measure11_0> - #<measure12_0>]]/2]
#<_probe_offx> = [-[#<center0_0> - #<center0_180>]/2]
#<_probe_offy> = [-[#<center1_0> - #<center1_180>]/2]
(print,|!Calibration:)
(print,  SizeX=#<_probe_sizex>)
(print,  SizeY=#<_probe_sizey>)
(print,  OffX=#<_probe_offx>)
(print,  OffY=#<_probe_offy>)
(msg,Rotate probe to 0 degree!)
#<_return> = 0
M99
