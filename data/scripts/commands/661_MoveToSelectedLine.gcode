M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1
O<Corvantix> if[#<_selected_gcode> GT 0]
  G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> Z#<_selected_gcode_z> A#<_selected_gcode_a> B#<_selected_gcode_b> C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>
O<Corvantix> endif
