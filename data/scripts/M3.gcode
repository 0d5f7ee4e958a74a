(print,Start spindle CW)
M3
O<Corvantix> if [#<_spindle_delay_start> GT 0]
  G04 P#<_spindle_delay_start>
O<Corvantix> endif
