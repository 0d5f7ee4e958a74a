#!/usr/bin/env python3
"""Writes colour_reference.tsv with outside references for the colour helpers:
HSV of sRGB bytes from Python's colorsys, HSLuv and HPLuv of sRGB bytes and
sRGB of HSLuv values from the HSLuv reference implementation (Debian's
python3-hsluv). Run once with /usr/bin/python3; the tests read the table."""
import colorsys, os
import hsluv

levels = [0, 1, 17, 51, 102, 128, 153, 204, 238, 254, 255]
colours = [(r, g, b) for r in levels for g in levels for b in levels]
rows = []
for r, g, b in colours:
    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    rows.append("hsv\t%d %d %d\t%r %r %r" % (r, g, b, h * 360, s * 100, v * 100))
for r, g, b in colours:
    rows.append("rgb2hsluv\t%d %d %d\t%r %r %r" % ((r, g, b) + tuple(hsluv.rgb_to_hsluv((r / 255, g / 255, b / 255)))))
    rows.append("rgb2hpluv\t%d %d %d\t%r %r %r" % ((r, g, b) + tuple(hsluv.rgb_to_hpluv((r / 255, g / 255, b / 255)))))
for h in range(0, 361, 30):
    for s in (0, 10, 50, 90, 100):
        for l in (1, 12.5, 25, 50, 53.24, 75, 90, 99):
            rows.append("hsluv2rgb\t%r %r %r\t%r %r %r" % ((h, s, l) + tuple(hsluv._hsluv_to_rgb((h, s, l)))))
            rows.append("hpluv2rgb\t%r %r %r\t%r %r %r" % ((h, s, l) + tuple(hsluv._hpluv_to_rgb((h, s, l)))))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_reference.tsv"), "w") as f:
    f.write("# Made by make_colour_fixture.py (colorsys, hsluv %s).\n" % hsluv.__version__)
    f.write("# kind <input triple> <expected triple>; hsv is hue 0..360, saturation and value 0..100\n")
    f.write("\n".join(rows) + "\n")
