(name,Measure Surface Angle)
(dlgname,Measure Surface Angle)
(dlg,data::MeasureSurfaceAngle, typ=image, x=55)
(dlg,Distance, typ=label, x=20, color=0xffa500)
(dlg,, x=50, dec='setunit(1,2);', def='setunit(40,1.5);', min='setunit(1,0.1);', max=10000, setunits, store, param=dist)
(dlg,|3 point|5 point, typ=checkbox, x=20, w=90, def=2, store, param=option)
(dlgshow)

o<chk> if[#<option> EQ 1]
  G65 P191 D#<dist>
o<chk> elseif[#<option> EQ 2]
  G65 P192 D#<dist>
o<chk> endif
M2
