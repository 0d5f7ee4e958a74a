G10 L9 C[#<_machine_c> MOD 360]
