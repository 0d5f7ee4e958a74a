(print,Stop spindle)
M5
O<Corvantix> if [#<_spindle_delay_stop> GT 0]
  G04 P#<_spindle_delay_stop>
O<Corvantix> endif
