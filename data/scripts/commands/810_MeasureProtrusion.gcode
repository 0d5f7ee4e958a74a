(name,Measure Protrusion)
(dlgname,Measure Protrusion)
(dlg,Select start postition, typ=label, x=20, color=0xffa500)
(dlg,data::MeasureProtrusion, typ=image, x=60)
(dlg,Protrusion size, typ=label, x=20, color=0xffa500)
(dlg,Size X, x=0, dec=2, def='setunit(30, 1);', min=0.1, max=10000, setunits, store, param=sizex)
(dlg,Size Y, x=0, dec=2, def='setunit(30, 1);', min=0.1, max=10000, setunits, store, param=sizey)
(dlgshow)

M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1

G65 P155 I#<sizex> J#<sizey>
M2
