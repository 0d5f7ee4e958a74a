#!/usr/bin/env bash
# Writes the STL fixtures of the STL reader's tests and their references
# (tests/data/view3d/stl): binary STL files as admesh writes them, from the
# example solid Debian's admesh package ships and from a generated sphere,
# each with admesh's ASCII rendering of the same facets (NAME.stl.txt) as the
# reference the test compares its reading with, and a few damaged files.
# Needs admesh and python3 (apt-get install admesh); the outputs are committed,
# so the tests need neither.
#   tools/stl/make_stl_fixtures.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=tests/data/view3d/stl
example=/usr/share/doc/admesh/examples/block.stl
command -v admesh >/dev/null || { echo "admesh is not installed (apt-get install admesh)" >&2; exit 1; }
[ -f "$example" ] || { echo "$example is missing (Debian's admesh package)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# admesh -c: no checks, the facets stay as read.
cp "$example" "$work/block-ascii.stl"
admesh -c -b "$out/block.stl" "$work/block-ascii.stl" >/dev/null
admesh -c --x-rotate=30 --z-rotate=-45 --scale=25.4 --translate=10,20,30 -b "$out/block-moved.stl" "$work/block-ascii.stl" >/dev/null
admesh -c --translate=100,0,0 -b "$work/far.stl" "$work/block-ascii.stl" >/dev/null
admesh -c --merge="$work/far.stl" -b "$out/two-blocks.stl" "$work/block-ascii.stl" >/dev/null

# A geodesic sphere of 320 facets, written by a script as a CAD program would
# (outward normals of unit length, attribute count 0), then passed through admesh.
python3 - "$work/sphere-raw.stl" <<'PY'
import math, struct, sys
t = (1 + 5 ** 0.5) / 2
v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
     (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
     (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
     (9, 8, 1)]
def norm(p):
    l = math.sqrt(sum(c * c for c in p))
    return tuple(c / l for c in p)
tris = [tuple(norm(v[i]) for i in face) for face in f]
for _ in range(2):
    nxt = []
    for a, b, c in tris:
        ab, bc, ca = (norm(tuple((x + y) / 2 for x, y in zip(p, q))) for p, q in ((a, b), (b, c), (c, a)))
        nxt += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    tris = nxt
with open(sys.argv[1], 'wb') as out:
    out.write(b'generated geodesic sphere, radius 12.5 mm'.ljust(80, b' '))
    out.write(struct.pack('<I', len(tris)))
    for tri in tris:
        n = norm(tuple(sum(p[k] for p in tri) for k in range(3)))
        out.write(struct.pack('<3f', *n))
        for p in tri:
            out.write(struct.pack('<3f', *(12.5 * c for c in p)))
        out.write(struct.pack('<H', 0))
PY
admesh -c -b "$out/sphere.stl" "$work/sphere-raw.stl" >/dev/null

for f in block block-moved two-blocks sphere; do
    admesh -c -a "$work/$f.txt" "$out/$f.stl" >/dev/null
    # The reference without admesh's own header line.
    tail -n +2 "$work/$f.txt" > "$out/$f.stl.txt"
done

# Damaged files: the ASCII example as it is, a header cut short, a count cut
# short, a count of 2 with one facet and 20 bytes, one facet without its
# attribute count, a count of 0, and a whole file with bytes after its facets.
cp "$example" "$out/bad-ascii.stl"
head -c 50 "$out/block.stl" > "$out/bad-short-header.stl"
head -c 82 "$out/block.stl" > "$out/bad-short-count.stl"
python3 - "$out" <<'PY'
import struct, sys
d = sys.argv[1]
block = open(d + '/block.stl', 'rb').read()
facet = block[84:134]
open(d + '/bad-cut-facet.stl', 'wb').write(block[:80] + struct.pack('<I', 2) + facet + facet[:20])
open(d + '/bad-no-attribute.stl', 'wb').write(block[:80] + struct.pack('<I', 1) + facet[:48])
open(d + '/empty.stl', 'wb').write(block[:80] + struct.pack('<I', 0))
open(d + '/bad-trailing.stl', 'wb').write(block + b'\0' * 7)
PY
ls -l "$out"
