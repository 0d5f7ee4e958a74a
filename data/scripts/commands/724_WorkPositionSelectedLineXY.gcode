O<Corvantix> if[#<_selected_gcode> GT 0]
G53 G92 X#<_selected_gcode_x> Y#<_selected_gcode_y>
O<Corvantix> endif
