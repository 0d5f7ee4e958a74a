#!/usr/bin/python3
"""Writes the DXF fixtures of the import tests with ezdxf (Debian's
python3-ezdxf) and their references with dxf_oracle.py. The fixtures and the
references are committed, so the tests need neither ezdxf nor this script:

    tests/data/import/dxf/make_fixtures.py     (from anywhere)

Each fixture holds entities of the kinds the importer converts, in the forms
that real drawings use and that a converter gets wrong most easily: arcs
through 0 degrees, bulges of both signs and closing bulges, ellipse arcs
through the end of the parameter range, rational splines, blocks inserted
scaled, rotated, mirrored and nested, and entities seen from below or from a
tilted extrusion direction.
"""
import math
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")
sys.path.insert(0, HERE)
import dxf_oracle  # noqa: E402

BELOW = (0, 0, -1)
TILTED = (1, 1, 1)


def lines_arcs(msp):
    msp.add_line((0, 0), (40, 0), dxfattribs={"layer": "Cut1"})
    msp.add_line((40, 0, 0), (40, 30, 0), dxfattribs={"layer": "Cut1"})
    msp.add_arc((20, 30), 20, 0, 180, dxfattribs={"layer": "Cut2"})
    msp.add_arc((70, 10), 8, 350, 10)          # through 0 degrees
    msp.add_arc((70, 40), 12.5, 95, 85)        # almost a whole circle
    msp.add_circle((100, 10), 6)
    msp.add_circle((100, 40), 0.75)


def polylines(msp):
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (20, 0, 0, 0, -1), (30, 10), (30, 25, 0, 0, 0.25)], format="xyseb",
                       dxfattribs={"closed": True})
    msp.add_lwpolyline([(40, 0), (60, 0), (60, 20), (40, 20)], dxfattribs={"closed": True, "elevation": 2.5})
    msp.add_lwpolyline([(70, 0, 0, 0, 1), (80, 0, 0, 0, 1)], format="xyseb", dxfattribs={"closed": True})  # a circle of two bulges
    p2 = msp.add_polyline2d([(0, 40), (15, 50), (30, 40)])
    p2.vertices[0].dxf.bulge = 0.4
    msp.add_polyline3d([(40, 40, 0), (50, 45, 3), (60, 40, 6), (70, 50, 1)])
    msp.add_lwpolyline([(90, 0), (90, 0), (100, 10)])          # a repeated vertex


def ellipses(msp):
    msp.add_ellipse((0, 0), major_axis=(20, 0), ratio=0.5)
    msp.add_ellipse((50, 0), major_axis=(10, 10), ratio=0.3, start_param=1.0, end_param=4.0)
    msp.add_ellipse((90, 0), major_axis=(0, 15), ratio=0.6, start_param=5.5, end_param=0.5)  # through 2 pi


def splines(msp):
    msp.add_open_spline([(0, 0), (10, 20), (30, 20), (40, 0), (60, 10)], degree=3)
    msp.add_open_spline([(0, 40), (20, 60), (40, 40)], degree=2)
    msp.add_rational_spline([(60, 40), (70, 60), (90, 60), (100, 40)], weights=[1, 3, 0.5, 1], degree=3)
    cs = msp.add_spline()
    cs.set_closed_rational([(0, 80, 0), (20, 90, 0), (40, 80, 0), (20, 70, 0)], weights=[1, 2, 1, 2], degree=3)


def blocks(doc, msp):
    part = doc.blocks.new("Part", base_point=(5, 5))
    part.add_lwpolyline([(0, 0), (10, 0), (10, 10, 0, 0, 0.5), (0, 10)], format="xyseb", dxfattribs={"closed": True})
    part.add_circle((5, 5), 2)
    part.add_arc((5, 5), 4, 30, 150)
    pair = doc.blocks.new("Pair")
    pair.add_blockref("Part", (0, 0))
    pair.add_blockref("Part", (30, 0), dxfattribs={"xscale": -1, "rotation": 30})
    group = doc.blocks.new("Group", base_point=(1, 2))
    group.add_blockref("Pair", (0, 0), dxfattribs={"rotation": 90})
    group.add_line((0, 0), (0, 50))

    msp.add_blockref("Part", (0, 0))
    msp.add_blockref("Part", (40, 0), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    msp.add_blockref("Part", (80, 0), dxfattribs={"xscale": -1.5, "yscale": 1.5})
    msp.add_blockref("Part", (120, 0), dxfattribs={"xscale": 2, "yscale": 0.5})      # arcs become ellipses
    msp.add_blockref("Pair", (0, 60), dxfattribs={"layer": "Pairs"})
    msp.add_blockref("Group", (100, 60), dxfattribs={"yscale": -1, "layer": "Groups"})  # mirrored nesting


def extrusion(doc, msp):
    msp.add_arc((10, 0), 5, 0, 90, dxfattribs={"extrusion": BELOW})
    msp.add_circle((30, 10, 2), 4, dxfattribs={"extrusion": BELOW})
    msp.add_lwpolyline([(40, 0, 0, 0, 1), (50, 0), (50, 10)], format="xyseb",
                       dxfattribs={"extrusion": BELOW, "elevation": 3})
    msp.add_ellipse((70, 0, 0), major_axis=(8, 0, 0), ratio=0.5, start_param=0, end_param=2,
                    dxfattribs={"extrusion": BELOW})
    msp.add_circle((0, 40, 0), 5, dxfattribs={"extrusion": TILTED})
    msp.add_arc((20, 40, 5), 6, 10, 200, dxfattribs={"extrusion": TILTED})
    part = doc.blocks.new("Tab")
    part.add_lwpolyline([(0, 0), (8, 0), (8, 4, 0, 0, 1), (0, 4)], format="xyseb", dxfattribs={"closed": True})
    msp.add_blockref("Tab", (60, 40), dxfattribs={"extrusion": BELOW, "rotation": 20})


def points(msp):
    for i in range(6):
        msp.add_point((i * 7.5, i * i * 0.5, 0))
    msp.add_point((3, -4, 2))


def r12(doc, msp):
    msp.add_line((0, 0), (25, 5))
    msp.add_circle((10, 20), 5)
    p = msp.add_polyline2d([(30, 0), (40, 10), (50, 0)], dxfattribs={"closed": True})
    p.vertices[1].dxf.bulge = -0.6
    msp.add_arc((70, 10), 10, 200, 20)
    b = doc.blocks.new("Mark")
    b.add_line((-2, 0), (2, 0))
    b.add_line((0, -2), (0, 2))
    for i in range(4):
        msp.add_blockref("Mark", (i * 10, 40), dxfattribs={"rotation": i * 22.5})


FIXTURES = [
    ("lines_arcs", "R2000", lambda doc, msp: lines_arcs(msp)),
    ("polylines", "R2000", lambda doc, msp: polylines(msp)),
    ("ellipses", "R2010", lambda doc, msp: ellipses(msp)),
    ("splines", "R2010", lambda doc, msp: splines(msp)),
    ("blocks", "R2000", blocks),
    ("extrusion", "R2000", extrusion),
    ("points", "R2000", lambda doc, msp: points(msp)),
    ("r12", "R12", r12),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, version, build in FIXTURES:
        doc = ezdxf.new(version)
        build(doc, doc.modelspace())
        path = os.path.join(OUT, name + ".dxf")
        doc.saveas(path)
        dxf_oracle.write(path, os.path.join(OUT, name + ".ref"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
