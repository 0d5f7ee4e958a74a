#!/usr/bin/env python3
"""The independent reading of Excellon drill files that the NC drill import
is checked against: gerbv (Debian package gerbv) reads each file with its own
detection of units, zeros and digits and exports the holes again (-x drill),
always in inches with four decimals and fixed width; this script reads that
export into one reference per file, in millimetres:

    hole X Y DIAMETER                 (one line per hole, in the file's order)

    drill_oracle.py OUT_FOLDER FILE...

The sample files of Debian's gerbv whose references are committed:
hellboard/hellboard.plated-drill.cnc, numpres/numpres.pcb.output_plated-drill.grb,
numpres/numpres.pcb.output_unplated-drill.grb, ekf2/drill0.exc, drill1.exc,
drill20.exc, drill30.exc, orcad/thruhole.tap, nollezappare/ThruHolePlated.ncd
(written NAME.ref with '/' turned into '_'). Left out: amacro-ref/jj1.drl,
whose holes sit on G00/G01 routing lines and behind a G93 zero offset that the
import does not read; the binary protel-pnp/SE_SG_IF_V2.DRL; and
protel-pnp/SE_SG_IF_V2.TXT, which gerbv reads with its holes off two thirds
of the board's pads although the file states its format. gerbv is needed only
to write the references again; the test reads the committed ones.

A file whose format gerbv's own detection misreads is read with its format
stated (FORMATS below): a copy with a ;FILE_FORMAT line after its first line.
The format is the one whose holes fall on the pads of the board's copper.
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = '/usr/share/doc/gerbv/examples'

# numpres' plated holes: gerbv reads the four-digit numbers as 2:4, which puts
# none of its 85 holes on a pad of numpres.pcb.output_group1.grb; as 2:3 all
# 85 are on pads (the board is 6 by 5 inches, as its Gerber header says).
FORMATS = {'numpres/numpres.pcb.output_plated-drill.grb': '2:3'}


def holes_of(export):
    diameters = {}
    tool = None
    holes = []
    for line in export.splitlines():
        line = line.strip()
        m = re.match(r'T(\d+)C([0-9.]+)$', line)
        if m:
            diameters[int(m.group(1))] = float(m.group(2)) * 25.4
            continue
        m = re.match(r'T(\d+)$', line)
        if m:
            tool = int(m.group(1))
            continue
        m = re.match(r'X(-?\d+)Y(-?\d+)$', line)
        if m:
            x = int(m.group(1)) / 10000.0 * 25.4
            y = int(m.group(2)) / 10000.0 * 25.4
            holes.append((x, y, diameters.get(tool, 0.0)))
    return holes


def reference(path, name):
    with tempfile.TemporaryDirectory() as folder:
        if name in FORMATS:
            with open(path, encoding='latin-1', newline='') as f:
                lines = f.readlines()
            stated = os.path.join(folder, 'stated.drl')
            with open(stated, 'w', encoding='latin-1', newline='') as f:
                f.writelines(lines[:1] + [';FILE_FORMAT=%s\r\n' % FORMATS[name]] + lines[1:])
            path = stated
        out = os.path.join(folder, 'export.drl')
        subprocess.run(['gerbv', '-x', 'drill', '-o', out, path], capture_output=True, check=False)
        with open(out, encoding='latin-1') as f:
            holes = holes_of(f.read())
    return ''.join('hole %.6f %.6f %.6f\n' % h for h in holes)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        name = os.path.relpath(path, ROOT) if path.startswith(ROOT) else os.path.basename(path)
        with open(os.path.join(out, name.replace('/', '_') + '.ref'), 'w') as f:
            f.write(reference(path, name))


if __name__ == '__main__':
    main()
