(name,Probe Calibration)
(dlgname,Probe Calibration)
(dlg,data::MeasureHole, typ=image, x=75)
(dlg,Calibration ring size, typ=label, x=20, color=0xffa500)
(dlg,Size, x=0, dec=5, def='setunit(30, 1);', min=0.1, max=10000, setunits, store, param=size)
(dlgshow)

M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1

G65 P108 D#<size>
M2
