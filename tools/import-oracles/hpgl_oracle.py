#!/usr/bin/env python3
"""The independent reading of HPGL plots that the HPGL import is checked
against: hp2xx (Debian package hp2xx) converts each plot at its true size
(-t, millimetres, 40 plotter units per millimetre) into its gnuplot form
(-m gpt) without filling polygons (-n), and this script turns the pen strokes
it lists into one reference file per plot, in the form the DXF oracle test
reads:

    bbox MINX MINY MAXX MAXY        (or "bbox none")
    path N                          then N lines "X Y Z"
    point X Y Z                     (a stroke of one point: a dot)

    hpgl_oracle.py OUT_FOLDER PLOT...     (a .gz plot is read unpacked)

The sample plots of Debian's hp2xx whose references are committed are those
that both readers draw alike: acad.hp ci.hp colors.hp la.hp miter.hp
mycolors.hp. The others draw text (hp2xx strokes labels and symbols; the
import skips text), line types, wedges or clipping windows, which the import
does not draw, or scale against hp2xx's own default plot area (SC without
IP), so their references would differ by design:

    hpgl_oracle.py tests/data/import/hpgl/hp2xx \
        /usr/share/doc/hp2xx/hp-tests/{acad.hp.gz,ci.hp,colors.hp,la.hp,miter.hp,mycolors.hp}

hp2xx is needed only to write the references again; the test reads the
committed ones. The fixture written by Inkscape came from
tests/data/import/svg/fixtures/shapes.svg with
    inkscape shapes.svg --export-filename=inkscape_shapes.hpgl
"""

import gzip
import os
import subprocess
import sys
import tempfile


def strokes_of(gpt_text):
    """The strokes of hp2xx's gnuplot output: '#PU' then the point moved to,
    '#PD' then each point drawn to."""
    strokes = []
    current = None
    pen_down = False
    for line in gpt_text.splitlines():
        line = line.strip()
        if line == '#PU':
            pen_down = False
            continue
        if line == '#PD':
            pen_down = True
            continue
        if not line or line.startswith('#'):
            continue
        x, y = (float(v) for v in line.split()[:2])
        if pen_down and current is not None:
            current.append((x, y))
        else:
            current = [(x, y)]
            strokes.append(current)
    return strokes


def reference(plot):
    with tempfile.TemporaryDirectory() as folder:
        source = plot
        if plot.endswith('.gz'):
            source = os.path.join(folder, os.path.basename(plot)[:-3])
            with gzip.open(plot, 'rb') as packed, open(source, 'wb') as out:
                out.write(packed.read())
        result = subprocess.run(['hp2xx', '-q', '-t', '-n', '-H', '36576', '-W', '48768', '-m', 'gpt', '-f', '-', source],
                                capture_output=True, check=False)
    strokes = strokes_of(result.stdout.decode('latin-1'))
    lines = []
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    if xs:
        lines.append('bbox %.6f %.6f %.6f %.6f' % (min(xs), min(ys), max(xs), max(ys)))
    else:
        lines.append('bbox none')
    for s in strokes:
        if len(s) == 1 or all(p == s[0] for p in s):
            lines.append('point %.6f %.6f 0' % s[0])
            continue
        lines.append('path %d' % len(s))
        lines.extend('%.6f %.6f 0' % p for p in s)
    return '\n'.join(lines) + '\n'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for plot in sys.argv[2:]:
        name = os.path.basename(plot)
        if name.endswith('.gz'):
            name = name[:-3]
        with open(os.path.join(out, name + '.ref'), 'w') as f:
            f.write(reference(plot))


if __name__ == '__main__':
    main()
