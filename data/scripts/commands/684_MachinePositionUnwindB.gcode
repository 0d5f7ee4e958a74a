G10 L9 B[#<_machine_b> MOD 360]
