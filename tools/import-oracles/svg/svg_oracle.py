#!/usr/bin/python3
"""The independent readings of SVG drawings that the SVG import is checked against.

For every drawing, two programs that are not ours read a copy of it whose
shapes are painted without strokes and at full opacity (a style rule with
!important put first in the root), so that what they draw is the filled
geometry the importer turns into polylines:

  rsvg-convert (Debian's librsvg2-bin) rasterises it at a zoom that makes the
  larger side about SIZE pixels; the alpha channel is kept as a gzip-compressed
  PGM image, NAME.alpha.pgm.gz, whose comment line gives the zoom;

  inkscape --query-all (Debian's inkscape) measures the bounding box of every
  element in document px; the whole drawing's box (its first line) and the
  lines of the elements that carry an id in the drawing itself go to
  NAME.bbox as "ID X Y WIDTH HEIGHT", the drawing's with the id "ROOT".

Usage:
    svg_oracle.py [--size PIXELS] OUT_FOLDER DRAWING.svg ...
    svg_oracle.py --adwaita OUT_FOLDER      (the chosen icons of adwaita-icon-theme)

The committed references: --size 2048 references/fixtures with the drawings
of tests/data/import/svg/fixtures, and --adwaita references/adwaita.

The icons are chosen from /usr/share/icons/Adwaita/scalable: those without
clipping, masks, filters, patterns, markers, references (use), images or
nested documents, the first COUNT of each folder by name. The list of the
chosen ones is written to OUT_FOLDER/chosen.txt.
"""
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SIZE = 512
COUNT = 6
ADWAITA = "/usr/share/icons/Adwaita/scalable"
UNSUPPORTED = re.compile(r"clip-path|<clipPath|mask|filter|<pattern|marker|<use|<image|<svg[^>]*>.*<svg|<foreignObject", re.S)
FILLED_ONLY = "<style>* { stroke: none !important; opacity: 1 !important; fill-opacity: 1 !important; }</style>"


def filled_copy(text):
    """The drawing with the rule that drops strokes and opacities put first in the root."""
    match = re.search(r"<svg\b[^>]*>", text)
    if match is None:
        raise ValueError("no svg element")
    return text[:match.end()] + FILLED_ONLY + text[match.end():]


def png_alpha(data):
    """The alpha channel of an 8-bit RGBA PNG as rows of bytes."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, bpp = width * 4, 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line[3::4]))
        prev = line
    return width, height, rows


def document_size(text):
    """Width and height in px as rsvg-convert reports them at zoom 1."""
    out = subprocess.run(["rsvg-convert", "-z", "1", "-f", "png"], input=text.encode("utf-8"),
                         capture_output=True, check=True).stdout
    width, height = struct.unpack(">II", out[16:24])
    return width, height


def reference(drawing, out_folder, name, size=SIZE):
    with open(drawing, "rb") as f:
        text = f.read().decode("utf-8")
    copy = filled_copy(text)
    width, height = document_size(copy)
    zoom = size / max(width, height, 1)
    png = subprocess.run(["rsvg-convert", "-z", "%.6f" % zoom, "-f", "png"], input=copy.encode("utf-8"),
                         capture_output=True, check=True).stdout
    w, h, rows = png_alpha(png)
    image = b"P5\n# zoom %.6f\n%d %d\n255\n" % (zoom, w, h) + b"".join(rows)
    with open(os.path.join(out_folder, name + ".alpha.pgm.gz"), "wb") as f:
        f.write(gzip.compress(image, 9, mtime=0))

    ids = set()
    for element in ET.fromstring(text.encode("utf-8")).iter():
        if element.get("id"):
            ids.add(element.get("id"))
    with tempfile.TemporaryDirectory() as home:
        path = os.path.join(home, "drawing.svg")
        with open(path, "w", encoding="utf-8") as f:
            f.write(copy)
        env = dict(os.environ, HOME=home)
        query = subprocess.run(["inkscape", "--query-all", path], capture_output=True, text=True, env=env, check=True).stdout
    with open(os.path.join(out_folder, name + ".bbox"), "w") as f:
        for number, line in enumerate(query.splitlines()):
            fields = line.split(",")
            if len(fields) != 5:
                continue
            if number == 0:
                f.write("ROOT %s %s %s %s\n" % tuple(fields[1:]))
            if fields[0] in ids:
                f.write("%s %s %s %s %s\n" % tuple(fields))


def adwaita(out_folder):
    chosen = []
    for folder in sorted(os.listdir(ADWAITA)):
        names = []
        for name in sorted(os.listdir(os.path.join(ADWAITA, folder))):
            path = os.path.join(ADWAITA, folder, name)
            if not name.endswith(".svg") or os.path.islink(path):
                continue
            with open(path, encoding="utf-8") as f:
                if UNSUPPORTED.search(f.read()):
                    continue
            names.append(name)
            if len(names) == COUNT:
                break
        for name in names:
            chosen.append(folder + "/" + name)
            reference(os.path.join(ADWAITA, folder, name), out_folder, folder + "_" + name[:-4])
    with open(os.path.join(out_folder, "chosen.txt"), "w") as f:
        f.write("\n".join(chosen) + "\n")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--adwaita":
        os.makedirs(sys.argv[2], exist_ok=True)
        adwaita(sys.argv[2])
        return
    args = sys.argv[1:]
    size = SIZE
    if len(args) >= 2 and args[0] == "--size":
        size = int(args[1])
        args = args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    os.makedirs(args[0], exist_ok=True)
    for drawing in args[1:]:
        reference(drawing, args[0], os.path.splitext(os.path.basename(drawing))[0], size)


if __name__ == "__main__":
    main()
