#!/usr/bin/env python3
"""Turns a vector shape written as text into the framework's binary path data.

Usage: path_data.py INPUT.txt OUTPUT.bin

The input holds one command a line, '#' starts a comment; coordinates are in
drawing order with y growing downwards:

    M x y                   start a sub-path
    L x y                   line
    Q x1 y1 x y             quadratic curve
    C x1 y1 x2 y2 x y       cubic curve
    A cx cy r from to       arc centred (cx, cy), angles in degrees, 0 at twelve
                            o'clock, clockwise; a line joins it to the open
                            sub-path, else it starts one
    Z                       close the sub-path

The output is stored as the program's icon data is kept: y upwards, and placed
so that its bounding box runs from -0.75 h to 0.25 h (h = the box's height).
Flipping it with y' = -y - h/2, as the icon renderer does, gives back the
shape as written, inside its own bounding box.
"""
import math
import struct
import sys


def arc_segments(cx, cy, r, start_deg, end_deg):
    """Cubic pieces of at most 90 degrees: lists of three (x, y) points each."""
    def point(a):
        return (cx + r * math.sin(a), cy - r * math.cos(a))

    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    pieces = max(1, int(math.ceil(abs(a1 - a0) / (math.pi / 2) - 1e-9)))
    step = (a1 - a0) / pieces
    k = 4.0 / 3.0 * math.tan(step / 4.0)
    out = []
    for i in range(pieces):
        s, e = a0 + i * step, a0 + (i + 1) * step
        p0, p3 = point(s), point(e)
        p1 = (p0[0] + k * r * math.cos(s), p0[1] + k * r * math.sin(s))
        p2 = (p3[0] - k * r * math.cos(e), p3[1] - k * r * math.sin(e))
        out.append([p1, p2, p3])
    return out, point(a0)


def parse(lines):
    """The commands as (marker, [points]) with y downwards."""
    commands = []
    have_path = False
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        op, args = line[0].upper(), [float(v) for v in line[1:]]
        expected = {"M": 2, "L": 2, "Q": 4, "C": 6, "A": 5, "Z": 0}
        if op not in expected or len(args) != expected[op]:
            sys.exit("path_data.py: line %d: bad command %r" % (number, raw.strip()))
        pts = [(args[i], args[i + 1]) for i in range(0, len(args) - 1, 2)]
        if op == "M":
            commands.append(("m", pts))
            have_path = True
        elif op == "L":
            commands.append(("l", pts))
        elif op == "Q":
            commands.append(("q", pts))
        elif op == "C":
            commands.append(("b", pts))
        elif op == "Z":
            commands.append(("c", []))
            have_path = False
        else:
            pieces, start = arc_segments(*args)
            commands.append(("l" if have_path else "m", [start]))
            have_path = True
            for piece in pieces:
                commands.append(("b", piece))
    return commands


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: path_data.py INPUT.txt OUTPUT.bin")
    commands = parse(open(sys.argv[1]).read().splitlines())
    ys = [p[1] for _, pts in commands for p in pts]
    if not ys:
        sys.exit("path_data.py: %s holds no shape" % sys.argv[1])
    top, h = min(ys), max(ys) - min(ys)

    out = bytearray(b"n")
    for marker, pts in commands:
        out += marker.encode()
        for x, y in pts:
            out += struct.pack("<ff", x, 0.25 * h - (y - top))
    out += b"e"
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
