(name,Cycle Mill Circular Pocket)

(dlgname,Cycle Mill Circular Pocket)
(dlg,X, x=20, dec=3, def='if(_measure_validxysize, towork(_measure_x,0), _x);', min=-10000, max=10000, setunits, param=posx)
(dlg,Y, x=20, dec=3, def='if(_measure_validxysize, towork(_measure_y,1), _y);', min=-10000, max=10000, setunits, param=posy)
(dlg,Top Z, x=20, dec=3, def='setunit(0,0);', min=-10000, max=10000, setunits, store, param=topz)
(dlg,Bottom Z, x=20, dec=3, def='setunit(-5,-0.25);', min=-10000, max=10000, setunits, store, param=botz)
(dlg,Step Down, x=20, dec=3, def='setunit(1,0.05);', min=0.01, max=10000, setunits, store, param=stepz)
(dlg,Feed Speed, x=20, dec=1, def='(_feedspeed_upm);', min=0.1, max=10000, setunits, store, param=speed_feed)
(dlg,Plunge Speed, x=20, dec=1, def='(_feedspeed_upm/10);', min=0.1, max=10000, setunits, store, param=speed_plunge)
(dlg,Diameter, x=20, dec=3, def='if(_measure_validxysize, _measure_sizex, setunit(25,1));', min=0.1, max=10000, setunits, param=diameter)
(dlg,Tool Diameter, x=20, dec=2, def='defnz(_tool_dia_num|_current_tool, setunit(6,0.25));', min=0, max=10000, setunits, store, param=tool_dia)
(dlg,Stepover %, x=20, dec=1, def=40, min=1, max=100, store, param=tool_stepover)
(dlg,Action|Nothing|Execute|\Clipboard|MDI, typ=checkbox, x=20, w=90, def=1, store, param=option)
(dlgshow)

#<stepover> = [#<tool_dia>*#<tool_stepover>/100]
(txt,cmdline,G98 G12 X#<posx> Y#<posy> R#<topz> Z#<botz> K#<stepz> W#<diameter> D#<tool_dia> P#<stepover> Q0.1 F#<speed_feed> E#<speed_plunge>)
G09
(print,|!$<name>)
(print,  $<cmdline>)
o<opt> if [#<option> EQ 2]
  $<cmdline>
o<opt> elseif [#<option> EQ 3]
  (clipboard,$<cmdline>)
o<opt> elseif [#<option> EQ 4]
  (mdi,$<cmdline>)
o<opt> endif

M2
