#!/usr/bin/env python3
"""Writes a 3D surfacing program of G1 X Y Z lines for the load benchmark.

    make_surface_program.py OUTPUT [LINES]

A raster over a 200 x 120 mm field with the tool following a wavy surface;
LINES (default 500000) counts every line of the file, header and end included.
The numbers are written with '.' as the decimal point, four decimals.
"""
import math
import sys


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 500000
    header = ["(3D surfacing benchmark program)", "G21 G90 G17 G94", "G0 Z5", "G0 X0 Y0", "G1 Z0 F1500"]
    footer = ["G0 Z5", "M30"]
    moves = total - len(header) - len(footer)
    per_row = 1000
    width, height = 200.0, 120.0
    rows = max(1, moves // per_row)
    with open(sys.argv[1], "w", newline="\n") as out:
        for line in header:
            out.write(line + "\n")
        for i in range(moves):
            row, k = divmod(i, per_row)
            if row % 2:
                k = per_row - 1 - k
            x = width * k / (per_row - 1)
            y = height * row / rows
            z = -2.0 + 1.5 * math.sin(x / 17.0) * math.cos(y / 11.0)
            out.write(f"G1 X{x:.4f} Y{y:.4f} Z{z:.4f}\n")
        for line in footer:
            out.write(line + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
