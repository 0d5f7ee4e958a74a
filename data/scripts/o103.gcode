#<posx> = #<_measure_x>
#<posy> = #<_measure_y>
(print,|!  Machine coordinate:)
(print,  X#<posx> Y#<posy>)
#<poswx> = TOWORK[#<posx>,0]
#<poswy> = TOWORK[#<posy>,1]
(print,|!  Work coordinate:)
(print,  X#<poswx> Y#<poswy>)
#<deltax> = [#<posx> + #<_operator_x>]
#<deltay> = [#<posy> + #<_operator_y>]
(print,|!  Operator delta:)
(print,  X#<deltax> Y#<deltay>)
#<_operator_x> = -#<posx>
#<_operator_y> = -#<posy>
#<offx> = #<posx>
#<offy> = #<posy>
o<st> if[#<_tooloff> NE 0]
  #<offx> = [#<offx> - #<_tooloff_x>]
  #<offy> = [#<offy> - #<_tooloff_y>]
o<st> endif
#<offwx> = [#<offx> - #<_coordsys_x>]
#<offwy> = [#<offy> - #<_coordsys_y>]
#<offcx> = [#<offx> - #<_workoff_x>]
#<offcy> = [#<offy> - #<_workoff_y>]
(txt,cmd_setworkoffset,G92.1 X#<offwx> Y#<offwy>)
(txt,cmd_setcsoffset,G10 L2 P#<_coordsys> X#<offcx> Y#<offcy>)
(print,|!  Set work position:)
(print,  $<cmd_setworkoffset>)
(print,|!  Set coordinate system #<_coordsys>:)
(print,  $<cmd_setcsoffset>)
M99
