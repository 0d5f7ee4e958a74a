M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1
O<Corvantix> if[#<_coord_x_en> GT 0]
  #<x> = #<_coord_x>
O<Corvantix> else
  #<x> = #<_x>
O<Corvantix> endif

O<Corvantix> if[#<_coord_y_en> GT 0]
  #<y> = #<_coord_y>
O<Corvantix> else
  #<y> = #<_y>
O<Corvantix> endif

O<Corvantix> if[#<_coord_z_en> GT 0]
  #<z> = #<_coord_z>
O<Corvantix> else
  #<z> = #<_z>
O<Corvantix> endif

O<Corvantix> if[#<_coord_a_en> GT 0]
  #<a> = #<_coord_a>
O<Corvantix> else
  #<a> = #<_a>
O<Corvantix> endif

O<Corvantix> if[#<_coord_b_en> GT 0]
  #<b> = #<_coord_b>
O<Corvantix> else
  #<b> = #<_b>
O<Corvantix> endif

O<Corvantix> if[#<_coord_c_en> GT 0]
  #<c> = #<_coord_c>
O<Corvantix> else
  #<c> = #<_c>
O<Corvantix> endif

O<Corvantix> if[#<_coord_u_en> GT 0]
  #<u> = #<_coord_u>
O<Corvantix> else
  #<u> = #<_u>
O<Corvantix> endif

O<Corvantix> if[#<_coord_v_en> GT 0]
  #<v> = #<_coord_v>
O<Corvantix> else
  #<v> = #<_v>
O<Corvantix> endif

O<Corvantix> if[#<_coord_w_en> GT 0]
  #<w> = #<_coord_w>
O<Corvantix> else
  #<w> = #<_w>
O<Corvantix> endif

G00 X#<x> Y#<y> Z#<z> A#<a> B#<b> C#<c> U#<u> V#<v> W#<w>
