#!/usr/bin/python3
"""Writes the Delaunay fixtures: random point sets and their triangulation by
scipy.spatial.Delaunay (Qhull), the outside reference of the triangulator test.

Run once with Debian's python3-scipy: /usr/bin/python3 make_delaunay_fixtures.py
Each file holds "P x y" lines (coordinates with three decimals, read as
single-precision floats on both sides) and "T i j k" lines, one per triangle,
the indices of each triangle sorted and the triangles sorted.
"""
import numpy as np
from scipy.spatial import Delaunay

for count, seed in ((20, 1), (200, 2), (2000, 3)):
    rng = np.random.default_rng(seed)
    grid = rng.choice(100000 * 100000, size=count, replace=False)
    texts = [("%.3f" % ((g % 100000) / 1000.0), "%.3f" % ((g // 100000) / 1000.0)) for g in grid]
    points = np.array([[np.float32(x), np.float32(y)] for x, y in texts], dtype=np.float64)
    tri = Delaunay(points)
    triangles = sorted(tuple(sorted(int(i) for i in s)) for s in tri.simplices)
    with open("delaunay_%d.txt" % count, "w") as out:
        out.write("# %d random points, triangulated by scipy.spatial.Delaunay\n" % count)
        for x, y in texts:
            out.write("P %s %s\n" % (x, y))
        for t in triangles:
            out.write("T %d %d %d\n" % t)
