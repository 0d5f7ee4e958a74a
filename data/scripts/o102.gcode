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
#<pos> = #<_measure_axis|#<axis>>
(print,|!  Machine coordinate:)
(print,  $<axis|#<axis>>#<pos>)
#<posw> = TOWORK[#<pos>,#<axis>]
(print,|!  Work coordinate:)
(print,  $<axis|#<axis>>#<posw>)
#<delta> = [#<pos> + #<_operator_axis|#<axis>>]
(print,|!  Operator delta:)
(print,  $<axis|#<axis>>#<delta>)
#<_operator_axis|#<axis>> = -#<pos>
#<off> = #<pos>
o<st> if[#<_tooloff> NE 0]
  #<off> = [#<off> - #<_tooloff_axis|#<axis>>]
o<st> endif
o<st> if[[#<axis> EQ 2] AND [DEF[#<dir>,0] EQ -1]]
  #<off> = [#<off> - #<_warp_offset>]
o<st> endif
#<offw> = [#<off> - #<_coordsys_axis|#<axis>>]
#<offc> = [#<off> - #<_workoff_axis|#<axis>>]
(txt,cmd_setworkoffset,G92.1 $<axis|#<axis>>#<offw>)
(txt,cmd_setcsoffset,G10 L2 P#<_coordsys> $<axis|#<axis>>#<offc>)
(print,|!  Set work position:)
(print,  $<cmd_setworkoffset>)
(print,|!  Set coordinate system #<_coordsys>:)
(print,  $<cmd_setcsoffset>)
M99
