G10 L9 A[#<_machine_a> MOD 360] B[#<_machine_b> MOD 360] C[#<_machine_c> MOD 360]
