; Cutter radius compensation through the whole interpreter: a pocket with G41
; (inside corners meet where the offset lines cross), an outside contour with
; G42 (corner arcs round the corners, an arc offset outward), a boss with
; G41.1 and the diameter in the block, a step in Z while compensating, and the
; position after G40 taken from the compensated path.
G21 G17 G90 G94
G10 L1 P1 R3
T1 M6
F600
G0 X10 Y10 Z1
G1 Z-1
(pocket 40 x 30, tool inside)
G41 D1
G1 X20 Y0
G1 X40 Y0
G1 X40 Y30
G1 X0 Y30
G1 X0 Y0
G1 X20 Y0
G40
G0 X20 Y10
(outside contour with a fillet, tool outside)
G0 Z1
G0 X-10 Y-10
G1 Z-2
G42 D1
G1 X0 Y0
G1 X40 Y0
G3 X50 Y10 R10
G1 X50 Y30
G1 Z-3
G1 X0 Y30
G1 X0 Y0
G40
G1 X-10 Y-10
(boss of radius 10 with a 4 mm cutter, entered along its tangent)
G0 Z1
G0 X80 Y20
G1 Z-1
G41.1 D4
G1 X80 Y0
G2 X80 Y0 I-10 J0
G1 X80 Y-10
G40
G0 Z5
M2
