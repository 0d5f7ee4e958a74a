(name,Cycle Drill Tap)

(dlgname,Cycle Drill Tap)
(dlg,X, x=20, dec=3, def=_x, min=-10000, max=10000, setunits, param=posx)
(dlg,Y, x=20, dec=3, def=_y, min=-10000, max=10000, setunits, param=posy)
(dlg,Top Z, x=20, dec=3, def='setunit(0,0);', min=-10000, max=10000, setunits, store, param=topz)
(dlg,Bottom Z, x=20, dec=3, def='setunit(-15,-1);', min=-10000, max=10000, setunits, store, param=botz)
(dlg,Pitch, x=20, dec=3, def='setunit(1,0.01);', min=0.01, max=10000, setunits, store, param=pitch)
(dlg,Spindle, x=20, dec=1, def=_spindlespeed_rpm, min=0.1, max=250000, store, param=spindle)
(dlg,Action|Nothing|Execute|\Clipboard|MDI, typ=checkbox, x=20, w=90, def=1, store, param=option)
(dlgshow)

#<topzinit> = MMTOUNIT[1]
#<topz> = [#<topz> + #<topzinit>]
(txt,cmdline,G98 G84 X#<posx> Y#<posy> R#<topz> Z#<botz> K#<pitch> S#<spindle>)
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
