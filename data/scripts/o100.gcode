o100 ;Help
o<st> if[NOTEXISTS[#<qvalue>]]
  (print,|!Help:)
  (print,  O100; Help)
  (print,  O101; Argument List)
  (print,  O102; Measure Results)
  (print,  O103; Measure Results XY)
  (print,  O108; Probe Calibration)
  (print,  O109; Probe Check)
  (print,  O110; Probe)
  (print,  O120; Measure Work Offset)
  (print,  O121; Measure Coordinate System)
  (print,  O122; Measure Tool Offset)
  (print,  O130; Measure Edge Position)
  (print,  O131; Measure Edge Find)
  (print,  O135; Measure Edge Angle)
  (print,  O145; Measure Outside Corner)
  (print,  O140; Measure Inside Corner)
  (print,  O150; Measure Hole)
  (print,  O155; Measure Protrusion)
  (print,  O160; Measure Slot)
  (print,  O165; Measure Tab)
  (print,  O190; Measure Surface Height)
  (print,  O191; Measure Surface Angle 3)
  (print,  O192; Measure Surface Angle 5)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 100]
  (print,|!O100; Help)
  (print,  ;Lists all O macros or shows help)
  (print,  G65 P100)
  (print,  G65 P100 Q100)
  (print,    ;Q - macro number)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 101]
  (print,|!O101; Argument List)
  (print,  ;Lists all macro arguments)
  (print,  ;Use this macro to test argument values)
  (print,  G65 P101)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 102]
  (print,|!O102; Measure Results)
  (print,  ;Prints measure results)
  (print,  G65 P102 H0)
  (print,    ;H - axis number)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 103]
  (print,|!O103; Measure Results XY)
  (print,  ;Prints measure results)
  (print,  G65 P103 H0)
  (print,    ;H - axis number)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 108]
  (print,|!O108; Probe Calibration)
  (print,  ;Calibrate Probe)
  (print,  G65 P108 D29.9997)
  (print,    ;D29.9997 - Calibration ring diameter)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 109]
  (print,|!O109; Probe Check)
  (print,  ;Checks probe settings)
  (print,  G65 P109 Q0)
  (print,    ;Q0 - checks probe pins only)
  (print,  G65 P109 Q1)
  (print,    ;Q1 - checks probe pins and probe type)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 110]
  (print,|!O110; Probe)
  (print,  ;Probes axis and takes measurment)
  (print,  G65 P110 H2 E-1)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  (print,  G65 P110 H2 E-1 R1 Q1)
  (print,    ;R1 - return to start position)
  (print,    ;Q1 - checks probe pins and probe type)
  (print,  G65 P110 H2 E-1 Q0 D10000 K1 J0 F500 I50)
  (print,    ;Q0 - checks probe pins only)
  (print,    ;D - distance (default: from settings))
  (print,    ;K - back (default: from settings))
  (print,    ;J - probe size (default: from settings))
  (print,    ;F - probe speed (default: from settings))
  (print,    ;I - probe low speed (default: from settings))
  M99
o<st> endif
o<st> if[#<qvalue> EQ 120]
  (print,|!O120; Measure Work Offset)
  (print,  ;Measures Work Offset)
  (print,  G65 P120 R1)
  (print,    ;R1 - set offset)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 121]
  (print,|!O121; Measure Coordinate System)
  (print,  ;Measures Coordinate System)
  (print,  G65 P121)
  (print,  G65 P121 Q1 R1)
  (print,    ;Q - coordinate system (default: current))
  (print,    ;R1 - set offset)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 122]
  (print,|!O122; Measure Tool Offset)
  (print,  ;Measures Tool Offset)
  (print,  G65 P122)
  (print,  G65 P122 Q1 R1)
  (print,    ;Q - tool number (default: current))
  (print,    ;R1 - set offset)
  (print,    ;R2 - set tool table)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 130]
  (print,|!O130; Measure Edge Position)
  (print,  ;Measures axis)
  (print,  G65 P130 H0 E+1)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 131]
  (print,|!O131; Measure Edge Find)
  (print,  ;Measures axis)
  (print,  G65 P131 H0 E+1 D20)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  (print,    ;D - approximate edge distance)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 135]
  (print,|!O135; Measure Edge Angle)
  (print,  ;Measures angle in X or Y direction)
  (print,  G65 P135 H0 E+1 D20)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  (print,    ;D - distance between points)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 145]
  (print,|!O145; Measure Outside Corner)
  (print,  ;Measures outside corner)
  (print,  G65 P145 H0 E+1 D20)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  (print,    ;D - distance between points)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 140]
  (print,|!O140; Measure Inside Corner)
  (print,  ;Measures inside corner)
  (print,  G65 P140  H0 E+1)
  (print,    ;H - axis number)
  (print,    ;E - direction)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 150]
  (print,|!O150; Measure Hole)
  (print,  ;Measures hole center and diameter)
  (print,  G65 P150)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 155]
  (print,|!O155; Measure Protrusion)
  (print,  ;Measures protrusion)
  (print,  G65 P155 I90 J50)
  (print,    ;I - approximate size in X direction)
  (print,    ;J - approximate size in Y direction)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 160]
  (print,|!O160; Measure Slot)
  (print,  ;Measures slot center and diameter)
  (print,  G65 P160)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 165]
  (print,|!O165; Measure Tab)
  (print,  ;Measures tab center and size)
  (print,  G65 P165 H0 D10)
  (print,    ;H - axis number)
  (print,    ;D - approximate tab width)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 190]
  (print,|!O190; Measure Surface Height)
  (print,  ;Measures Z-)
  (print,  G65 P190)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 191]
  (print,|!O191; Measure Surface Angle 3)
  (print,  ;Measures Z- on three points)
  (print,  G65 P191 D20)
  (print,    ;D - distance between points)
  M99
o<st> endif
o<st> if[#<qvalue> EQ 192]
  (print,|!O192; Measure Surface Angle 5)
  (print,  ;Measures Z- on five points)
  (print,  G65 P192 D20)
  (print,    ;D - distance between points)
  M99
o<st> endif
(print,|!Unknown)
M99
