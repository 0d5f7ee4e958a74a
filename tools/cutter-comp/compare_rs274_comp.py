#!/usr/bin/env python3
"""Second opinion on cutter radius compensation: compares the compensated
path of gcode-sim with that of LinuxCNC's stand-alone interpreter rs274 on
the same program.

A developer aid (rs274 is not needed by the tests):

    compare_rs274_comp.py GCODE_SIM TOOLS PROGRAM[:LASTLINE] [more programs ...]

TOOLS is a tool table in gcode-sim's format (T<n> D<diameter mm> ...); it is
converted to rs274's format. PROGRAM:LASTLINE compares only the program's
first LASTLINE lines (followed by M2), for samples whose later part this
dialect refuses (cutter compensation outside the XY plane).

Each compensated section (from G41/G42 to G40) is compared as geometry, not
move by move: both paths are sampled finely and the farthest point of each
from the other is reported, in millimetres. The two systems lead in
differently (rs274 bends an arc entry onto a new centre and may start the
first cut a little later; this system connects the start point to the offset
start of the first cut with a straight line), so the entry move and the first
cut are left out of the samples on both sides (but not of the path they are
measured against); everything after them must agree.
Exit code 0 when every section agrees within the rounding of rs274's output.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

SAMPLE_MM = 0.02


def strip_comments(line):
    line = re.sub(r"\([^)]*\)", "", line)
    return line.split(";")[0]


def comp_sections(program):
    """(first, last) one-based line ranges from a line switching compensation
    on to the next one switching it off (or the end)."""
    sections = []
    start = None
    with open(program) as f:
        lines = f.readlines()
    for n, line in enumerate(lines, 1):
        text = strip_comments(line).lower()
        if start is None and re.search(r"g4[12](\.1)?(?![0-9.])", text):
            start = n
        elif start is not None and re.search(r"g40(?![0-9.])", text):
            sections.append((start, n))
            start = None
    if start is not None:
        sections.append((start, len(lines) + 1))
    return sections


def arc_points(start, centre, sweep):
    r = math.hypot(start[0] - centre[0], start[1] - centre[1])
    a0 = math.atan2(start[1] - centre[1], start[0] - centre[0])
    n = max(1, int(math.ceil(abs(sweep) * r / SAMPLE_MM)))
    return [(centre[0] + r * math.cos(a0 + sweep * i / n), centre[1] + r * math.sin(a0 + sweep * i / n))
            for i in range(1, n + 1)]


def line_points(start, end):
    n = max(1, int(math.ceil(math.hypot(end[0] - start[0], end[1] - start[1]) / SAMPLE_MM)))
    return [(start[0] + (end[0] - start[0]) * i / n, start[1] + (end[1] - start[1]) * i / n) for i in range(1, n + 1)]


def sim_sections(sim, program, tools):
    """Our moves per compensated section: lists of (line, points)."""
    out = subprocess.run([sim, "--tools", tools, program], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError("gcode-sim refused the program: " + out.stderr.strip().splitlines()[0])
    ranges = comp_sections(program)
    sections = []
    current = None
    at = None
    for text in out.stdout.splitlines():
        parts = text.split()
        if len(parts) < 2 or parts[1] not in ("MoveTraverse", "MoveLine", "MoveArc"):
            continue
        line = int(parts[0][1:])
        words = {w[0]: float(w[1:]) for w in parts[2:11] if w[0] in "XYZ"}
        end = (words["X"], words["Y"])
        start = at if at is not None else end
        at = end
        section = next((k for k, (a, b) in enumerate(ranges) if a <= line < b), None)
        if section is None:
            continue
        if section != current:
            current = section
            sections.append([])
        if parts[1] == "MoveArc":
            i = parts.index("CENTER")
            centre = (float(parts[i + 1][1:]), float(parts[i + 2][1:]))
            sweep = float(parts[parts.index("SWEEP") + 1])
            sections[-1].append((line, [start] + arc_points(start, centre, sweep)))
        else:
            sections[-1].append((line, [start] + line_points(start, end)))
    return sections


def after_lead_in(moves):
    """The moves after the entry move and the first cut: the records of the
    first two program lines of the section (with any connecting line or corner
    arc that carries their line numbers) are left out."""
    lines = []
    for line, _ in moves:
        if line not in lines:
            lines.append(line)
    return [pts for line, pts in moves if line not in lines[:2]]


def rs274_tooltable(tools):
    fd, name = tempfile.mkstemp(suffix=".tbl")
    with os.fdopen(fd, "w") as out, open(tools) as src:
        for line in src:
            words = line.split(";")[0].split()
            if not words or words[0][0] not in "Tt":
                continue
            n = words[0][1:]
            # Without an INI file rs274 reads the tool table in inches.
            rest = " ".join(w[0].upper() + repr(float(w[1:]) / 25.4) for w in words[1:] if w[0] in "XYZDxyzd")
            out.write(f"T{n} P{n} {rest}\n")
    return name


def rs274_sections(program, tools):
    table = rs274_tooltable(tools)
    try:
        with tempfile.TemporaryDirectory() as work:
            out = subprocess.run(["rs274", "-g", "-t", table, os.path.abspath(program)],
                                 capture_output=True, text=True, cwd=work).stdout
    finally:
        os.unlink(table)
    scale = 1.0
    at = None
    sections = []
    inside = False
    for text in out.splitlines():
        m = re.search(r"(\w+)\((.*)\)", text)
        if not m:
            continue
        name, args = m.group(1), m.group(2)
        if name == "USE_LENGTH_UNITS":
            scale = 25.4 if "INCHES" in args else 1.0
        elif name == "COMMENT" and "cutter radius compensation on" in args:
            inside = True
            sections.append([])
        elif name == "COMMENT" and "cutter radius compensation off" in args:
            inside = False
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED", "ARC_FEED"):
            v = [float(x) for x in args.split(",")]
            end = (v[0] * scale, v[1] * scale)
            start = at if at is not None else end
            at = end
            if not inside:
                continue
            if name == "ARC_FEED":
                centre = (v[2] * scale, v[3] * scale)
                turns = int(v[4])
                a0 = math.atan2(start[1] - centre[1], start[0] - centre[0])
                a1 = math.atan2(end[1] - centre[1], end[0] - centre[0])
                sweep = a1 - a0
                if turns > 0:
                    while sweep <= 1e-12:
                        sweep += 2 * math.pi
                    sweep += (turns - 1) * 2 * math.pi
                else:
                    while sweep >= -1e-12:
                        sweep -= 2 * math.pi
                    sweep -= (-turns - 1) * 2 * math.pi
                sections[-1].append([start] + arc_points(start, centre, sweep))
            else:
                sections[-1].append([start] + line_points(start, end))
    return sections, scale


def segment_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def farthest(from_moves, to_moves):
    """Largest distance of a sample of from_moves to the polyline of to_moves."""
    segments = [(pts[i], pts[i + 1]) for pts in to_moves for i in range(len(pts) - 1)]
    cell = 0.5
    grid = {}
    for s in segments:
        for gx in range(int(math.floor(min(s[0][0], s[1][0]) / cell)), int(math.floor(max(s[0][0], s[1][0]) / cell)) + 1):
            for gy in range(int(math.floor(min(s[0][1], s[1][1]) / cell)), int(math.floor(max(s[0][1], s[1][1]) / cell)) + 1):
                grid.setdefault((gx, gy), []).append(s)
    worst, where = 0.0, None
    for pts in from_moves:
        for p in pts:
            gx, gy = int(math.floor(p[0] / cell)), int(math.floor(p[1] / cell))
            best = float("inf")
            for reach in range(1, 40):
                for x in range(gx - reach, gx + reach + 1):
                    for y in range(gy - reach, gy + reach + 1):
                        for s in grid.get((x, y), ()):
                            best = min(best, segment_distance(p, s[0], s[1]))
                if best <= reach * cell:
                    break
            if best > worst:
                worst, where = best, p
    return worst, where


def prefix_copy(program, last_line):
    fd, name = tempfile.mkstemp(suffix=".ngc")
    with os.fdopen(fd, "w") as out, open(program) as src:
        for n, line in enumerate(src, 1):
            if n > last_line:
                break
            out.write(line)
        out.write("m2\n")
    return name


def compare(sim, tools, spec):
    program, _, last = spec.partition(":")
    path = prefix_copy(program, int(last)) if last else program
    try:
        ours = sim_sections(sim, path, tools)
        theirs, scale = rs274_sections(path, tools)
    finally:
        if last:
            os.unlink(path)
    # rs274 prints four decimals in the program's units.
    tolerance = 1e-4 * scale + 1e-6
    problems, lines = [], []
    if len(ours) != len(theirs):
        problems.append(f"{len(ours)} compensated sections here, {len(theirs)} in rs274")
    for k, (a, b) in enumerate(zip(ours, theirs)):
        every_ours = [pts for _, pts in a]
        d1, w1 = farthest(after_lead_in(a), b)
        d2, w2 = farthest(b[2:], every_ours)
        lines.append(f"section {k + 1}: {sum(len(m) for m in every_ours)} samples here, farthest {d1:.6f} mm"
                     f" from rs274's path; rs274's farthest {d2:.6f} mm from ours")
        if d1 > tolerance:
            problems.append(f"section {k + 1}: this path leaves rs274's by {d1:.6f} mm at {w1}")
        if d2 > tolerance:
            problems.append(f"section {k + 1}: rs274's path leaves this one by {d2:.6f} mm at {w2}")
    return lines, problems


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    sim, tools = sys.argv[1], sys.argv[2]
    failed = 0
    for spec in sys.argv[3:]:
        try:
            lines, problems = compare(sim, tools, spec)
        except RuntimeError as e:
            print(f"{os.path.basename(spec)}: not compared ({e})")
            continue
        print(f"{os.path.basename(spec)}: {'agrees' if not problems else 'DIFFERS'}")
        for text in lines + problems:
            print("   ", text)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
