O<Corvantix> if[#<_coord_x_en> GT 0]
  G92 X#<_coord_x>
O<Corvantix> endif
O<Corvantix> if[#<_coord_y_en> GT 0]
  G92 Y#<_coord_y>
O<Corvantix> endif
O<Corvantix> if[#<_coord_z_en> GT 0]
  G92 Z#<_coord_z>
O<Corvantix> endif
O<Corvantix> if[#<_coord_a_en> GT 0]
  G92 A#<_coord_a>
O<Corvantix> endif
O<Corvantix> if[#<_coord_b_en> GT 0]
  G92 B#<_coord_b>
O<Corvantix> endif
O<Corvantix> if[#<_coord_c_en> GT 0]
  G92 C#<_coord_c>
O<Corvantix> endif
O<Corvantix> if[#<_coord_u_en> GT 0]
  G92 U#<_coord_u>
O<Corvantix> endif
O<Corvantix> if[#<_coord_v_en> GT 0]
  G92 V#<_coord_v>
O<Corvantix> endif
O<Corvantix> if[#<_coord_w_en> GT 0]
  G92 W#<_coord_w>
O<Corvantix> endif
