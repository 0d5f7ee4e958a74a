(name,Measure Surface Height)
(dlgname,Measure Surface Height)
(dlg,data::MeasureSurfaceHeight, typ=image, x=75)
(dlgshow)

G65 P190
M2
