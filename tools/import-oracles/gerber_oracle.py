#!/usr/bin/env python3
"""Renders Gerber files with gerbv (Debian package gerbv), the reference of
the Gerber import's copper: the test GerberOracle rasterises the copper that
the importer reads from the same file at the same resolution and compares the
two images pixel by pixel.

    gerber_oracle.py --root ROOT --out OUTDIR FILE...

FILE is a path below ROOT. For each file the script finds a frame that holds
all of its drawing (the extent of its coordinates, widened by its largest
aperture and a margin), renders it there without antialiasing (white copper on
black), and writes OUTDIR/NAME.png, NAME being FILE with '/' turned into '_'.
OUTDIR/frames.txt gets one line per file (lines of other files are kept):

    FILE ORIGIN_X_MM ORIGIN_Y_MM DPI WIDTH HEIGHT

the lower left corner of the image in the file's coordinates, the resolution
and the image size in pixels. gerbv is needed only to write the references
again; the test reads the committed ones.
"""

import argparse
import math
import os
import re
import struct
import subprocess
import sys

MAX_PIXELS = 1600      # the longer side of a render
MAX_DPI = 1000


def blocks_of(text):
    """(extended, block) pairs: the commands between '%' and the plain blocks."""
    parts = text.split('%')
    for i, part in enumerate(parts):
        part = part.replace('\r', '').replace('\n', '')
        extended = i % 2 == 1
        if extended and part.strip().startswith('AM'):
            yield True, part.strip()
            continue
        for block in part.split('*'):
            block = block.strip()
            if block:
                yield extended, block


def extent(path):
    """The extent of the file's coordinates and its largest aperture, in mm."""
    text = open(path, 'rb').read().decode('latin-1')
    inch = True
    trailing = False
    digits = {'X': (2, 3), 'Y': (2, 3)}
    largest = 0.0
    x = y = 0.0
    xs, ys = [], []
    for extended, block in blocks_of(text):
        if block.startswith('G04'):
            continue
        if block.startswith('AM'):
            continue
        if block.startswith('FS'):
            trailing = 'T' in block[2:block.find('X')] if 'X' in block else False
            for axis in 'XY':
                m = re.search(axis + r'(\d)(\d)', block)
                if m:
                    digits[axis] = (int(m.group(1)), int(m.group(2)))
            continue
        if block.startswith('MO'):
            inch = block.startswith('MOIN')
            continue
        if 'G70' in block:
            inch = True
        if 'G71' in block:
            inch = False
        unit = 25.4 if inch else 1.0
        if block.startswith('AD'):
            # The sizes of the standard apertures (a polygon's second value is its count).
            m = re.match(r'ADD\d+([CROP]),([^*]*)', block)
            if m:
                values = m.group(2).split('X')
                for v in values[:1 if m.group(1) == 'P' else 2]:
                    try:
                        largest = max(largest, float(v) * unit)
                    except ValueError:
                        pass
            continue
        if extended:
            continue
        for axis in 'XY':
            m = re.search(axis + r'([+-]?)(\d+)', block)
            if not m:
                continue
            sign, number = m.group(1), m.group(2)
            integer, decimals = digits[axis]
            if trailing:
                number = number.ljust(integer + decimals, '0')
            value = int(number) / 10 ** decimals * unit * (-1 if sign == '-' else 1)
            if axis == 'X':
                x = value
            else:
                y = value
        if re.search(r'[XY][+-]?\d', block):
            xs.append(x)
            ys.append(y)
    if not xs:
        raise SystemExit('%s: no coordinates' % path)
    return min(xs), min(ys), max(xs), max(ys), largest


def render(root, name, out):
    source = os.path.join(root, name)
    x0, y0, x1, y1, largest = extent(source)
    margin = largest + 0.1 * max(x1 - x0, y1 - y0) + 5.0
    x0, y0, x1, y1 = x0 - margin, y0 - margin, x1 + margin, y1 + margin
    size_in = max(x1 - x0, y1 - y0) / 25.4
    dpi = max(50, min(MAX_DPI, int(MAX_PIXELS / size_in)))
    # Whole pixels: the window is a whole number of pixels at that resolution.
    width = int(math.ceil((x1 - x0) / 25.4 * dpi))
    height = int(math.ceil((y1 - y0) / 25.4 * dpi))
    image = os.path.join(out, name.replace('/', '_') + '.png')
    command = ['gerbv', '-x', 'png', '-B', '0', '-D', str(dpi),
               '-O', '%.6fx%.6f' % (x0 / 25.4, y0 / 25.4),
               '-W', '%.6fx%.6f' % ((width + 0.5) / dpi, (height + 0.5) / dpi),
               '-b', '#000000', '-f', '#FFFFFFFF', '-o', image, source]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    # gerbv rounds the window to whole pixels its own way: the size is the image's.
    with open(image, 'rb') as f:
        header = f.read(24)
    width, height = struct.unpack('>II', header[16:24])
    # The origin as gerbv was given it (inches, six decimals), in millimetres.
    origin_x = float('%.6f' % (x0 / 25.4)) * 25.4
    origin_y = float('%.6f' % (y0 / 25.4)) * 25.4
    return '%s %.7f %.7f %d %d %d' % (name, origin_x, origin_y, dpi, width, height)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--root', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    frames_path = os.path.join(args.out, 'frames.txt')
    frames = {}
    if os.path.exists(frames_path):
        for line in open(frames_path):
            if line.strip() and not line.startswith('#'):
                frames[line.split()[0]] = line.rstrip('\n')
    # A limit column added by hand stays with its file when it is rendered again.
    limits = {name: line.split()[6] for name, line in frames.items() if len(line.split()) > 6}
    for name in args.files:
        frames[name] = render(args.root, name, args.out) + (' ' + limits[name] if name in limits else '')
        print(frames[name])
    with open(frames_path, 'w') as f:
        f.write('# FILE ORIGIN_X_MM ORIGIN_Y_MM DPI WIDTH HEIGHT [LIMIT] (tools/import-oracles/gerber_oracle.py;'
                ' LIMIT: a known larger difference, by hand)\n')
        for name in sorted(frames):
            f.write(frames[name] + '\n')


if __name__ == '__main__':
    sys.exit(main())
