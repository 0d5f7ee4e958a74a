#!/usr/bin/env python3
"""Checks the parts' object files: no part references a symbol that only a
part it does not link defines. The include check sees the headers; this one
sees what the compiler made, so a bare extern declaration of a higher part's
function or variable, or a call through a declaration copied by hand, fails
the build too, although every part ends up in the one shared library.

    check_symbols.py TABLE OBJECTS NM STAMP [--tree NAME TREE_OBJECTS]

TABLE is the include check's table (check_includes.py): its part entries give
each part's linked parts, closed over. OBJECTS has one line per part,
    name|object;object;...
NM is the symbol lister (binutils' nm). A symbol a part's objects reference
must be defined in the part itself or in a part it links, or in none of the
parts (the framework, the C++ library, the system). Each fault is reported as
OBJECT: error: ... with the symbol and the part that defines it; the script
then fails. On success the stamp file is touched.

With --tree the objects of a tree of the table (the tests) are checked too:
TREE_OBJECTS has one line per object, the source's path below the tree's root
and the object, source|object. An object stands on the layer of its source
(check_includes.py); a symbol it references must be defined by the parts of
that layer, by the tree's objects of that layer or below, or by neither."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import Table  # noqa: E402

# nm's letters for symbols an object defines for others; lower-case letters
# other than these are local, 'U' is a reference, 'w' and 'v' weak references.
DEFINING = set('TDBRSGCVWiu')


def read_objects(path):
    objects = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                name, files = line.split('|', 1)
                # A precompiled header is listed among a part's objects; it holds no symbols.
                objects[name] = [o for o in files.split(';') if o and not o.endswith(('.gch', '.pch'))]
    return objects


def symbols(nm, files):
    """(defined, referenced) of the objects: symbol -> first object."""
    defined, referenced = {}, {}
    # A few hundred objects a call keeps the command line short.
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        run = subprocess.run([nm, '-P', '-A'] + batch, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError('%s failed: %s' % (nm, run.stderr.strip()))
        for line in run.stdout.splitlines():
            # "object.o: symbol T value size"; the object's name ends at ": ".
            where, _, rest = line.partition(': ')
            fields = rest.split()
            if len(fields) < 2:
                continue
            symbol, kind = fields[0], fields[1]
            if kind == 'U':
                referenced.setdefault(symbol, where)
            elif kind in DEFINING:
                defined.setdefault(symbol, where)
    return defined, referenced


def demangle(names):
    try:
        run = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True)
        shown = run.stdout.splitlines()
        if run.returncode == 0 and len(shown) == len(names):
            return dict(zip(names, shown))
    except OSError:
        pass
    return {n: n for n in names}


def check(table, objects, nm):
    per_part = {}
    for part in table.parts:
        per_part[part['name']] = symbols(nm, objects.get(part['name'], []))
    faults = []
    for part in table.parts:
        name = part['name']
        seen = set()
        for lower in part['linked'] | {name}:
            seen.update(per_part[lower][0])
        for symbol, where in sorted(per_part[name][1].items(), key=lambda s: (s[1], s[0])):
            if symbol in seen:
                continue
            owners = [p['name'] for p in table.parts if symbol in per_part[p['name']][0]]
            if owners:
                faults.append((where, symbol, name, owners[0]))
    if not faults:
        return []
    shown = demangle([f[1] for f in faults])
    return ['%s: error: part \'%s\' references %s, which only part \'%s\' defines, a part it does not link'
            % (where, part, shown[symbol], owner) for where, symbol, part, owner in faults]


def check_tree(table, objects, nm, tree_name, tree_objects_file):
    tree = next(t for t in table.trees if t['name'] == tree_name)
    per_part = {part['name']: symbols(nm, objects.get(part['name'], []))[0] for part in table.parts}
    by_layer = {}
    with open(tree_objects_file, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                relative, obj = line.split('|', 1)
                layer = table.layer_of(tree, relative)
                if layer is not None and table.part(layer) is not None:
                    by_layer.setdefault(layer, []).append(obj)
    per_layer = {layer: symbols(nm, files) for layer, files in by_layer.items()}
    faults = []
    for layer, (_, referenced) in per_layer.items():
        allowed = table.part(layer)['linked'] | {layer}
        seen = set()
        for lower in allowed:
            seen.update(per_part[lower])
            if lower in per_layer:
                seen.update(per_layer[lower][0])
        for symbol, where in sorted(referenced.items(), key=lambda s: (s[1], s[0])):
            if symbol in seen:
                continue
            owners = [p['name'] for p in table.parts if symbol in per_part[p['name']]]
            owners += ['the tests of %s' % p['name'] for p in table.parts
                       if p['name'] in per_layer and symbol in per_layer[p['name']][0]]
            if owners:
                faults.append((where, symbol, layer, owners[0]))
    if not faults:
        return []
    shown = demangle([f[1] for f in faults])
    return ['%s: error: a test of part \'%s\' references %s, which only %s defines, above its part or beside it'
            % (where, layer, shown[symbol], owner if owner.startswith('the tests') else "part '%s'" % owner)
            for where, symbol, layer, owner in faults]


def main(argv):
    tree = None
    if len(argv) == 8 and argv[5] == '--tree':
        tree = argv[6:8]
        argv = argv[:5]
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    table_file, objects_file, nm, stamp = argv[1:]
    table, objects = Table(table_file), read_objects(objects_file)
    errors = check(table, objects, nm) if tree is None else check_tree(table, objects, nm, *tree)
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        sys.stderr.write('A part may use only the parts below it that it lists in src/CMakeLists.txt.\n')
        return 1
    with open(stamp, 'w', encoding='utf-8') as f:
        f.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
