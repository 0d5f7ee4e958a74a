#!/usr/bin/python3
"""Checks the DXF export with ezdxf (python3-ezdxf) and writes its references.

    /usr/bin/python3 dxf_oracle.py BUILD_DIR     (in this folder)

For every program *.ngc here and every option set below, runs
BUILD_DIR/bin/gcode-export, opens the drawing with ezdxf, audits it (any
audit error stops the script) and writes NAME.OPTIONS.ezdxf: the audit's
counts, then per POLYLINE entity its kind, its vertices as ezdxf reads them
(x y z bulge) and its path flattened by ezdxf to within 0.0005 mm. The test
ExportDxfOracle exports the same programs again, compares its drawing with
ezdxf's reading and the flattened paths with the interpreter's toolpath. The
references are committed, so the tests need no ezdxf.
"""

import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import path as ezpath

OPTION_SETS = {
    'arcs': {'exportDXF_InterpolateArcs': 0, 'exportDXF_Force2D': 0},
    'segments': {'exportDXF_InterpolateArcs': 1, 'exportDXF_Force2D': 0},
    'flat': {'exportDXF_InterpolateArcs': 0, 'exportDXF_Force2D': 1},
}


def reference(drawing):
    doc = ezdxf.readfile(drawing)
    auditor = doc.audit()
    if auditor.errors:
        raise SystemExit('%s: %d audit errors: %s' % (drawing, len(auditor.errors),
                                                      '; '.join(e.message for e in auditor.errors)))
    lines = ['audit errors %d fixes %d' % (len(auditor.errors), len(auditor.fixes))]
    for entity in doc.modelspace():
        if entity.dxftype() != 'POLYLINE':
            raise SystemExit('%s: unexpected entity %s' % (drawing, entity.dxftype()))
        kind = '3d' if entity.is_3d_polyline else '2d'
        lines.append('POLYLINE %s %s %d' % (kind, entity.dxf.layer, len(entity.vertices)))
        for v in entity.vertices:
            x, y, z = v.dxf.location
            if kind == '2d':
                z = entity.dxf.elevation[2]
            lines.append('V %.9f %.9f %.9f %.12f' % (x, y, z, v.dxf.bulge))
        for x, y, z in ezpath.make_path(entity).flattening(0.0005):
            lines.append('P %.9f %.9f %.9f' % (x, y, z))
    return lines


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    tool = os.path.join(sys.argv[1], 'bin', 'gcode-export')
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as folder:
        for name in sorted(f[:-4] for f in os.listdir(here) if f.endswith('.ngc')):
            for options, values in OPTION_SETS.items():
                drawing = os.path.join(folder, '%s.%s.dxf' % (name, options))
                command = [tool]
                for key, value in values.items():
                    command += ['--set', '%s=%d' % (key, value)]
                command += [os.path.join(here, name + '.ngc'), drawing]
                subprocess.run(command, check=True)
                with open(os.path.join(here, '%s.%s.ezdxf' % (name, options)), 'w') as out:
                    out.write('\n'.join(reference(drawing)) + '\n')


if __name__ == '__main__':
    main()
