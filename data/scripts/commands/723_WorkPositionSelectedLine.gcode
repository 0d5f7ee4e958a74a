O<Corvantix> if[#<_selected_gcode> GT 0]
G53 G92 X#<_selected_gcode_x> Y#<_selected_gcode_y> Z#<_selected_gcode_z> A#<_selected_gcode_a> B#<_selected_gcode_b> C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>
O<Corvantix> endif
