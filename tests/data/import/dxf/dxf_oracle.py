#!/usr/bin/python3
"""The independent reading of DXF drawings that the DXF import is checked against.

ezdxf (Debian's python3-ezdxf) reads the drawing, places every block insert
(nested, mirrored, rotated, in its own coordinate system), flattens every entity
the importer converts (POINT, LINE, ARC, CIRCLE, ELLIPSE, LWPOLYLINE, POLYLINE,
SPLINE with control points) into points in world coordinates and measures the
bounding box of what it flattened. The result is one reference file per drawing:

    bbox MINX MINY MAXX MAXY        (or "bbox none")
    path N                          then N lines "X Y Z"
    point X Y Z

Entities the importer does not convert (texts, hatches, dimensions, ...) are
left out here too; an INSERT with rows and columns counts once (the importer
places one copy); polyface and mesh polylines and splines given by fit points
alone make the drawing "skip" (the importer has no such geometry).

    dxf_oracle.py DRAWING.dxf REFERENCE.ref
    dxf_oracle.py --tree DXF_FOLDER REF_FOLDER   (every *.dxf below, same layout)
"""
import math
import os
import sys

import ezdxf
from ezdxf import path as ezpath

FLATTEN = 0.005    # drawing units; a tenth of the import's curve tolerance
SUPPORTED = {"POINT", "LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE"}


class Skip(Exception):
    pass


def flatten(entity, out):
    kind = entity.dxftype()
    if kind == "POINT":
        p = entity.dxf.location
        out.append(("point", [(p.x, p.y, p.z)]))
        return
    if kind == "LINE":
        a, b = entity.dxf.start, entity.dxf.end
        out.append(("path", [(a.x, a.y, a.z), (b.x, b.y, b.z)]))
        return
    if kind == "POLYLINE" and (entity.is_poly_face_mesh or entity.is_polygon_mesh):
        raise Skip("polyface or mesh polyline")
    if kind == "SPLINE" and len(entity.control_points) == 0:
        raise Skip("spline given by fit points only")
    if kind in ("LWPOLYLINE", "POLYLINE") and len(entity) == 1:
        p = entity.vertices_in_wcs() if kind == "LWPOLYLINE" else [v.dxf.location for v in entity.vertices]
        p = list(p)[0]
        out.append(("point", [(p.x, p.y, p.z)]))
        return
    if kind == "LWPOLYLINE" or (kind == "POLYLINE" and entity.is_2d_polyline):
        # Its straight and bulge segments as exact LINE and ARC entities; a
        # bulge between coincident vertices has no arc (and no exact form).
        try:
            parts = list(entity.virtual_entities())
        except ezdxf.DXFError:
            parts = None
        except ValueError:
            parts = None
        if parts is not None:
            for part in parts:
                flatten(part, out)
            return
    if kind == "ELLIPSE" and entity.construction_tool().param_span < 1e-9:
        # An end parameter a hair past 2 pi (as written, 6.28318530718) comes
        # back from ezdxf's placement as a sweep of nothing; it is a whole ellipse.
        tool = entity.construction_tool()
        n = max(64, int(math.ceil(2 * math.pi * tool.major_axis.magnitude / 0.05)))
        curve = list(tool.vertices([tool.start_param + 2 * math.pi * i / n for i in range(n + 1)]))
    elif kind in ("ARC", "CIRCLE", "ELLIPSE"):
        # The exact curve (a path would approximate it by cubic curves first).
        try:
            curve = list(entity.flattening(FLATTEN))
        except ZeroDivisionError:
            # ezdxf's subdivision fails where an ellipse starts where it
            # ends: points at even parameters, closer than the flattening asks.
            tool = entity.construction_tool()
            sweep = tool.param_span
            n = max(64, int(math.ceil(sweep * tool.major_axis.magnitude / 0.05)))
            curve = list(tool.vertices([tool.start_param + sweep * i / n for i in range(n + 1)]))
    elif kind == "SPLINE":
        # The B-spline itself (its knots may be unclamped, as in a periodic spline).
        curve = entity.construction_tool().flattening(FLATTEN, segments=16)
    else:
        curve = ezpath.make_path(entity).flattening(FLATTEN)
    points = [(v.x, v.y, v.z) for v in curve]
    if points:
        out.append(("path", points))


def walk(entities, out, depth=0):
    if depth > 32:
        raise Skip("blocks nested too deep")
    for e in entities:
        kind = e.dxftype()
        if kind == "INSERT":
            if e.doc is not None and e.dxf.name not in e.doc.blocks:
                continue
            insert = next(e.multi_insert()) if e.mcount > 1 else e
            if insert.dxf.zscale == 0:
                # A Z scale of 0 (some writers leave it so in flat drawings)
                # makes ezdxf's placement of curves singular; it has no effect
                # on the XY geometry that is compared.
                insert = insert.copy()
                insert.dxf.zscale = 1
            walk(list(insert.virtual_entities()), out, depth + 1)
        elif kind in SUPPORTED:
            flatten(e, out)


def number(v):
    text = "%.6f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def triple(p):
    return " ".join(number(v) for v in p)


def reference(dxf_path):
    doc = ezdxf.readfile(dxf_path)
    out = []
    walk(list(doc.modelspace()), out)
    walk(list(doc.layouts.active_layout()), out)
    lines = []
    xs = [p[0] for _, pts in out for p in pts]
    ys = [p[1] for _, pts in out for p in pts]
    if xs:
        lines.append("bbox " + " ".join(number(v) for v in (min(xs), min(ys), max(xs), max(ys))))
    else:
        lines.append("bbox none")
    for kind, pts in out:
        if kind == "point":
            lines.append("point " + triple(pts[0]))
        else:
            lines.append("path %d" % len(pts))
            lines.extend(triple(p) for p in pts)
    return "\n".join(lines) + "\n"


def write(dxf_path, ref_path):
    try:
        text = reference(dxf_path)
    except Skip as why:
        text = "skip %s\n" % why
    except Exception as why:  # a drawing ezdxf cannot read is no reference
        text = "skip ezdxf cannot read it: %s\n" % str(why).splitlines()[0][:100]
    os.makedirs(os.path.dirname(ref_path) or ".", exist_ok=True)
    with open(ref_path, "w") as f:
        f.write(text)


def main(argv):
    if len(argv) == 4 and argv[1] == "--tree":
        source, target = argv[2], argv[3]
        for root, _, files in os.walk(source):
            for name in sorted(files):
                if name.lower().endswith(".dxf"):
                    rel = os.path.relpath(os.path.join(root, name), source)
                    write(os.path.join(root, name), os.path.join(target, rel[:-4] + ".ref"))
        return 0
    if len(argv) == 3:
        write(argv[1], argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
