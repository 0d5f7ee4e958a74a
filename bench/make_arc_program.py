#!/usr/bin/env python3
"""Writes a program of half circles for the load benchmark.

    make_arc_program.py OUTPUT [ARCS]

ARCS (default 200000) half circles of radius 1 mm in the XY plane, G2 and G3
alternating, each with its centre given by I and J. They run in rows of 100
along X, forth and back, a straight step of 3 mm in Y between rows.
The numbers are written with '.' as the decimal point, four decimals.
"""
import sys


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    arcs = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    per_row = 100
    radius = 1.0
    with open(sys.argv[1], "w", newline="\n") as out:
        out.write("(arc benchmark program)\nG21 G90 G17 G94\nG0 Z5\nG0 X0 Y0\nG1 Z-1 F1500\n")
        x, y = 0.0, 0.0
        for i in range(arcs):
            row, k = divmod(i, per_row)
            if k == 0 and row > 0:
                y += 3.0
                out.write(f"G1 Y{y:.4f}\n")
            step = 2 * radius if row % 2 == 0 else -2 * radius
            code = "G2" if i % 2 == 0 else "G3"
            out.write(f"{code} X{x + step:.4f} Y{y:.4f} I{step / 2:.4f} J0.0000\n")
            x += step
        out.write("G0 Z5\nM30\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
