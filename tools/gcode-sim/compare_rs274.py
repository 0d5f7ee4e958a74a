#!/usr/bin/env python3
"""Checks gcode-sim's move end points against LinuxCNC's stand-alone
interpreter rs274 on the same program, to 1e-4 mm.

A developer aid for the golden files (rs274 is not needed by the tests):

    compare_rs274.py GCODE_SIM PROGRAM.nc [more programs ...]

A program may have a sidecar PROGRAM.args with extra gcode-sim arguments; a
"--tools FILE" there is converted to rs274's tool table format. Positions are
compared in machine millimetres: rs274 prints canonical positions in the
program's units, without the work offsets (G5x, G92) and the tool length
offset, which it sends separately; they are added back here.
Exit code 0 when every program agrees.
"""
import os
import re
import subprocess
import sys
import tempfile

TOL = 1e-4


def sim_moves(sim, program, args):
    out = subprocess.run([sim] + args + [program], capture_output=True, text=True, check=True).stdout
    moves = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or parts[1] not in ("MoveTraverse", "MoveLine", "MoveArc"):
            continue
        pos = {}
        for word in parts[2:]:
            if word[0] in "XYZABCUVW" and len(word) > 1:
                try:
                    pos[word[0]] = float(word[1:])
                except ValueError:
                    pass
                if len(pos) == 9:
                    break
        centre = None
        if parts[1] == "MoveArc":
            i = parts.index("CENTER")
            centre = [float(parts[i + k][1:]) for k in (1, 2, 3)]
        moves.append((parts[0], parts[1], [pos[a] for a in "XYZ"], centre))
    return moves


def rs274_tooltable(path):
    fd, name = tempfile.mkstemp(suffix=".tbl")
    with os.fdopen(fd, "w") as out, open(path) as src:
        for line in src:
            words = line.split(";")[0].split()
            if not words or words[0][0] not in "Tt":
                continue
            n = words[0][1:]
            # Without an INI file rs274 reads the tool table in inches.
            rest = " ".join(w[0].upper() + repr(float(w[1:]) / 25.4) for w in words[1:] if w[0] in "XYZDxyzd")
            out.write(f"T{n} P{n} {rest}\n")
    return name


def rs274_moves(program, tooltable):
    cmd = ["rs274", "-g"]
    if tooltable:
        cmd += ["-t", tooltable]
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run(cmd + [os.path.abspath(program)], capture_output=True, text=True, cwd=work).stdout
    moves = []
    scale = 1.0
    plane = "XY"
    tlo = [0.0, 0.0, 0.0]
    g5x = [0.0, 0.0, 0.0]
    g92 = [0.0, 0.0, 0.0]
    for line in out.splitlines():
        m = re.search(r"(\w+)\((.*)\)", line)
        if not m:
            continue
        name, args = m.group(1), m.group(2)
        if name == "USE_LENGTH_UNITS":
            scale = 25.4 if "INCHES" in args else 1.0
        elif name == "SELECT_PLANE":
            plane = args.split("_")[-1]
        elif name == "SET_G5X_OFFSET":
            v = [float(x) for x in args.split(",")[1:]]
            g5x = [v[0] * scale, v[1] * scale, v[2] * scale]
        elif name == "SET_G92_OFFSET":
            v = [float(x) for x in args.split(",")]
            g92 = [v[0] * scale, v[1] * scale, v[2] * scale]
        elif name == "USE_TOOL_LENGTH_OFFSET":
            v = [float(x) for x in args.replace(",", " ").split()]
            tlo = [v[0] * scale, v[1] * scale, v[2] * scale]
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED"):
            v = [float(x) for x in args.split(",")]
            moves.append((name, [v[k] * scale + tlo[k] + g5x[k] + g92[k] for k in range(3)], None))
        elif name == "ARC_FEED":
            v = [float(x) for x in args.split(",")]
            f1, f2, c1, c2, _, ax = v[:6]
            if plane == "XY":
                end, centre = [f1, f2, ax], [c1, c2, None]
            elif plane == "YZ":
                end, centre = [ax, f1, f2], [None, c1, c2]
            else:  # XZ: the first axis is Z, the second X
                end, centre = [f2, ax, f1], [c2, None, c1]
            off = [tlo[k] + g5x[k] + g92[k] for k in range(3)]
            moves.append((name, [end[k] * scale + off[k] for k in range(3)],
                          [None if c is None else c * scale + off[k] for k, c in enumerate(centre)]))
    return moves


def compare(sim, program):
    args = []
    sidecar = os.path.splitext(program)[0] + ".args"
    tooltable = None
    if os.path.exists(sidecar):
        args = open(sidecar).read().split()
        if "--tools" in args:
            args[args.index("--tools") + 1] = os.path.join(os.path.dirname(program), args[args.index("--tools") + 1])
            tooltable = rs274_tooltable(args[args.index("--tools") + 1])
    ours = sim_moves(sim, program, args)
    theirs = rs274_moves(program, tooltable)
    if tooltable:
        os.unlink(tooltable)
    problems = []
    if len(ours) != len(theirs):
        problems.append(f"{len(ours)} moves here, {len(theirs)} in rs274")
    for k, (a, b) in enumerate(zip(ours, theirs)):
        n, _, end, centre = a
        _, rend, rcentre = b
        if any(abs(end[i] - rend[i]) > TOL for i in range(3)):
            problems.append(f"move {k + 1} ({n}): end {end} against {rend}")
        if centre and rcentre and any(rc is not None and abs(c - rc) > TOL for c, rc in zip(centre, rcentre)):
            problems.append(f"move {k + 1} ({n}): centre {centre} against {rcentre}")
    return problems


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    sim = sys.argv[1]
    failed = 0
    for program in sys.argv[2:]:
        problems = compare(sim, program)
        print(f"{os.path.basename(program)}: {'agrees' if not problems else 'DIFFERS'}")
        for p in problems:
            print("   ", p)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
