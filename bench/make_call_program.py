#!/usr/bin/env python3
"""Writes a program of subroutine calls for the load benchmark.

    make_call_program.py OUTPUT [CALLS]

One subroutine o100 of two G1 moves relative to its two arguments, called
CALLS (default 100000) times as "o100 call [x] [y]" on a raster of 250
calls a row over a 250 x 400 mm field.
The numbers are written with '.' as the decimal point, four decimals.
"""
import sys


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    per_row = 250
    with open(sys.argv[1], "w", newline="\n") as out:
        out.write("(subroutine call benchmark program)\nG21 G90 G17 G94\n")
        out.write("o100 sub\nG1 X#1 Y#2 Z-1\nG1 X[#1 + 0.5] Y[#2 + 0.5] Z-0.5\no100 endsub\n")
        out.write("G0 Z5\nG0 X0 Y0\nF1500\n")
        for i in range(calls):
            row, k = divmod(i, per_row)
            x = float(k)
            y = 400.0 * row / max(1, calls // per_row)
            out.write(f"o100 call [{x:.4f}] [{y:.4f}]\n")
        out.write("G0 Z5\nM30\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
