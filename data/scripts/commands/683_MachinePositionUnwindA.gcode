G10 L9 A[#<_machine_a> MOD 360]
