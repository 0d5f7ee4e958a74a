(name,Measure Edge Angle)
(dlgname,Measure Angle)
(dlg,Select start postition, typ=label, x=20, color=0xffa500)
(dlg,data::MeasureAngle, typ=image, x=0)
(dlg,|X+|X-|Y+|Y-, typ=checkbox, x=50, w=110, def=1, store, param=orient)
(dlg,Distance to next probe, typ=label, x=20, color=0xffa500)
(dlg,Distance, x=0, dec=2, def='setunit(20, 1);', min=0.1, max=10000, setunits, store, param=dist)
(dlgshow)

M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1

o<st> if [#<orient> EQ 1]
  #<axis> = 0
  #<dir> = 1
o<st> elseif [#<orient> EQ 2]
  #<axis> = 0
  #<dir> = -1
o<st> elseif [#<orient> EQ 3]
  #<axis> = 1
  #<dir> = 1
o<st> elseif [#<orient> EQ 4]
  #<axis> = 1
  #<dir> = -1
o<st> else
  (msg,Error)
  M2
o<st> endif
G65 P135 H#<axis> E#<dir> D#<dist>
(print,|!Measure Edge Angle)
(print,  R#<_measure_rot>)
M2
