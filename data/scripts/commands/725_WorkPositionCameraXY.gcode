G92.1
G53 G92.1 X[#<_machine_x> + #<_cam_offset_x>] Y[#<_machine_y> + #<_cam_offset_y>]
