M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1
O<Corvantix> if[#<_selected_gcode> GT 0]
  G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> U#<_selected_gcode_u> V#<_selected_gcode_v>
O<Corvantix> endif
