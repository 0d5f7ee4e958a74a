(O-word subroutines: definitions passed over, calls with arguments, return values)
G21 G90 G0 X0 Y0 Z0
O100 sub
  G1 X#1 Y#2 F#<_speed>
  O100 return [#1 + #2]
  G0 X999 (never reached)
O100 endsub
O<square> sub
  G1 X#1
  G1 Y#1
  G1 X0
  G1 Y0
O<square> endsub
#<_speed> = 1200
O100 call [3] [4]
G0 Z#<_return>
G0 X0 Y0
O<square> call [5]
O<SQUARE> call [2]
G0 Z[EXISTS[#<_return>]]
M30
