(name,Measure Slot)
(dlgname,Measure Slot)
(dlg,Select slot orientation, typ=label, x=20, color=0xffa500)
(dlg,data::MeasureSlot, typ=image, x=20)
(dlg,|X|Y, typ=checkbox, x=50, w=110, def=1, store, param=orient)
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
o<st> elseif [#<orient> EQ 2]
  #<axis> = 1
o<st> else
  (msg,Error)
  M2
o<st> endif
G65 P160 H#<axis>
M2
