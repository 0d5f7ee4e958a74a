#!/usr/bin/env python3
"""Makes the bitmap fixtures of the image import tests and the references
they are checked against (tests/data/import/image). Needs Debian's potrace
package (potrace and mkbitmap) only to remake the references; the tests read
the committed files.

For each fixture NAME:
  NAME.bmp      the picture, a 1-bit Windows bitmap (black on white)
  NAME.geojson  potrace's trace of it (polygons in pixel units, y up)
  NAME.lines    for the thin-line fixture: the strokes it was drawn from,
                one polyline a line, "x y x y ..." in pixel units, y up

The shapes are drawn here without any library: text from a small stroke
font, a logo of rings, a star and a framed square, a "photo" (a smooth gray
field written as PGM and thresholded by mkbitmap), thin strokes, and shapes
on the picture's edges (ink on its first and last rows and columns)."""

import math
import os
import subprocess
import sys
import tempfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data', 'import', 'image')


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / L))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def strokes_bitmap(w, h, polylines, radius):
    """Rows from the top; polylines in y-down pixel coordinates."""
    img = [[0] * w for _ in range(h)]
    for poly in polylines:
        for (ax, ay), (bx, by) in zip(poly, poly[1:]):
            x0, x1 = int(min(ax, bx) - radius - 1), int(max(ax, bx) + radius + 2)
            y0, y1 = int(min(ay, by) - radius - 1), int(max(ay, by) + radius + 2)
            for y in range(max(0, y0), min(h, y1)):
                for x in range(max(0, x0), min(w, x1)):
                    if seg_dist(x + 0.5, y + 0.5, ax, ay, bx, by) <= radius:
                        img[y][x] = 1
    return img


# A stroke font on a 4 x 6 grid (y down), enough letters for the text fixture.
FONT = {
    'C': [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    'N': [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    'A': [[(0, 6), (2, 0), (4, 6)], [(1, 3.5), (3, 3.5)]],
    'R': [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    'O': [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    'S': [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    'T': [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    'X': [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
}


def text_fixture():
    polylines = []
    scale, x0, y0 = 9.0, 14.0, 16.0
    for row, word in enumerate(['CORN', 'TAXS']):
        for i, ch in enumerate(word):
            for stroke in FONT[ch]:
                polylines.append([(x0 + (i * 6 + px) * scale, y0 + row * 72 + py * scale) for px, py in stroke])
    return strokes_bitmap(240, 170, polylines, 4.2)


def logo_fixture():
    w, h = 220, 180
    img = [[0] * w for _ in range(h)]
    star = []
    for k in range(10):
        r = 38 if k % 2 == 0 else 16
        a = -math.pi / 2 + k * math.pi / 5
        star.append((150 + r * math.cos(a), 62 + r * math.sin(a)))

    def in_poly(x, y, poly):
        inside = False
        for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside

    for y in range(h):
        for x in range(w):
            cx, cy = x + 0.5, y + 0.5
            d = math.hypot(cx - 60, cy - 62)
            ring = 18 <= d <= 40
            dot = d <= 8
            frame = 30 <= cx <= 190 and 118 <= cy <= 162 and not (42 <= cx <= 178 and 128 <= cy <= 152)
            bar = 60 <= cx <= 160 and 136 <= cy <= 144
            img[y][x] = 1 if ring or dot or in_poly(cx, cy, star) or frame or bar else 0
    return img


def photo_gray(w, h):
    """A smooth field like a photograph's light and shade (PGM, 0 black)."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = (math.sin(x / 17.0) * math.cos(y / 23.0) + 0.6 * math.sin((x + 2 * y) / 31.0)
                 + 0.4 * math.cos(math.hypot(x - 120, y - 80) / 9.0))
            row.append(max(0, min(255, int(128 + 60 * v))))
        rows.append(row)
    return rows


def thin_lines():
    lines = [
        [(20, 20), (180, 20)],
        [(20, 50), (100, 130)],
        [(130, 60), (190, 60), (190, 140), (130, 140)],
    ]
    return lines


def edges_fixture():
    """Shapes on every edge of the picture: a bar from the top to the bottom
    edge, shapes cut by one edge, a square in a corner, and a ring clear of
    the edges."""
    w, h = 64, 48
    img = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            cx, cy = x + 0.5, y + 0.5
            top = 8 <= cx <= 28 and cy <= 6
            band = 40 <= cx <= 46
            left = cx <= 7 and 14 <= cy <= 30
            right = math.hypot(cx - 60, cy - 20) <= 10
            bottom = 14 <= cx <= 34 and cy >= 40
            corner = cx <= 6 and cy >= 42
            d = math.hypot(cx - 24, cy - 23)
            ring = 5 <= d <= 9
            img[y][x] = 1 if top or band or left or right or bottom or corner or ring else 0
    return img


def write_bmp(path, img):
    h, w = len(img), len(img[0])
    row_bytes = ((w + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(w):
            if not img[y][x]:          # index 1 is white
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    offset = 14 + 40 + 8
    header = b'BM' + (offset + len(data)).to_bytes(4, 'little') + b'\0\0\0\0' + offset.to_bytes(4, 'little')
    info = (40).to_bytes(4, 'little') + w.to_bytes(4, 'little', signed=True) + h.to_bytes(4, 'little', signed=True)
    info += (1).to_bytes(2, 'little') + (1).to_bytes(2, 'little') + bytes(4) + len(data).to_bytes(4, 'little')
    info += (2835).to_bytes(4, 'little') * 2 + (2).to_bytes(4, 'little') + bytes(4)
    table = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    with open(path, 'wb') as f:
        f.write(header + info + table + data)


def read_pbm(path):
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:2] == b'P4', 'mkbitmap writes raw PBM'
    fields, i = [], 2
    while len(fields) < 2:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b'#':
            while data[i:i + 1] != b'\n':
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(int(data[i:j]))
        i = j
    i += 1
    w, h = fields
    rb = (w + 7) // 8
    return [[(data[i + y * rb + x // 8] >> (7 - x % 8)) & 1 for x in range(w)] for y in range(h)]


def trace(name):
    bmp = os.path.join(OUT, name + '.bmp')
    subprocess.run(['potrace', '-b', 'geojson', '-t', '0', '-o', os.path.join(OUT, name + '.geojson'), bmp], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp(os.path.join(OUT, 'text.bmp'), text_fixture())
    write_bmp(os.path.join(OUT, 'logo.bmp'), logo_fixture())
    write_bmp(os.path.join(OUT, 'edges.bmp'), edges_fixture())
    with tempfile.TemporaryDirectory() as tmp:
        gray = photo_gray(240, 160)
        pgm = os.path.join(tmp, 'photo.pgm')
        with open(pgm, 'wb') as f:
            f.write(b'P5\n240 160\n255\n' + bytes(v for row in gray for v in row))
        pbm = os.path.join(tmp, 'photo.pbm')
        subprocess.run(['mkbitmap', '-n', '-s', '1', '-t', '0.5', '-o', pbm, pgm], check=True)
        write_bmp(os.path.join(OUT, 'photo.bmp'), read_pbm(pbm))
    lines = thin_lines()
    write_bmp(os.path.join(OUT, 'lines.bmp'), strokes_bitmap(210, 160, lines, 1.6))
    with open(os.path.join(OUT, 'lines.lines'), 'w') as f:
        for poly in lines:
            f.write(' '.join('%g %g' % (x, 160 - y) for x, y in poly) + '\n')
    for name in ['text', 'logo', 'photo', 'edges']:
        trace(name)
    return 0


if __name__ == '__main__':
    sys.exit(main())
