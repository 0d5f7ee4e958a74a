o109 ;Probe Check
#<_return> = NAN[]
o<st> if[ACTIVE[] EQ 0]
  M99
o<st> endif
o<st> if[[#<_probe_pin_1> EQ 0] AND [#<_probe_pin_2> EQ 0]]
  (print,Probe pin is not configured)
  M99
o<st> endif
o<st> if[[DEF[#<qvalue>,1] NE 0] AND [#<_probe_use_tooltable> GT 0] AND [#<_tool_isprobe_num|#<_current_tool>> EQ 0]]
  (print,Current tool is not probe)
  M99
o<st> endif
#<_return> = 0
M99
