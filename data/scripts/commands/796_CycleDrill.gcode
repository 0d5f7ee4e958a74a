(name,Cycle Drill)

(dlgname,Cycle Drill)
(dlg,X, x=20, dec=3, def=_x, min=-10000, max=10000, setunits, param=posx)
(dlg,Y, x=20, dec=3, def=_y, min=-10000, max=10000, setunits, param=posy)
(dlg,Top Z, x=20, dec=3, def='setunit(0,0);', min=-10000, max=10000, setunits, store, param=topz)
(dlg,Bottom Z, x=20, dec=3, def='setunit(-15,-0.75);', min=-10000, max=10000, setunits, store, param=botz)
(dlg,Step Down, x=20, dec=3, def='setunit(2,0.1);', min=0, max=10000, setunits, store, param=stepz)
(dlg,Clear, x=20, dec=3, def='setunit(6,0.25);', min=0, max=10000, setunits, store, param=clear)
(dlg,Dwell, x=20, dec=1, def=0.5, min=0, max=10, store, param=dwell)
(dlg,Plunge Speed, x=20, dec=1, def=_feedspeed_upm, min=0.1, max=250000, setunits, store, param=speed_plunge)
(dlg,Spindle, x=20, dec=1, def=_spindlespeed_rpm, min=0.1, max=250000, store, param=spindle)
(dlg,Action|Nothing|Execute|\Clipboard|MDI, typ=checkbox, x=20, w=90, def=1, store, param=option)
(dlgshow)

#<topzinit> = MMTOUNIT[1]
#<topz> = [#<topz> + #<topzinit>]
#<break> = MMTOUNIT[0.5]
(txt,cmdline,G98 G73 X#<posx> Y#<posy> R#<topz> H#<topzinit> Z#<botz> Q#<stepz> P#<dwell> E#<clear> D#<break> F#<speed_plunge> S#<spindle>)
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
