G10 L9 X#<_hw_motor_x> Y#<_hw_motor_y> Z#<_hw_motor_z>A#<_hw_motor_a> B#<_hw_motor_b> C#<_hw_motor_c>U#<_hw_motor_u> V#<_hw_motor_v> W#<_hw_motor_w>
