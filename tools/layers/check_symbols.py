#!/usr/bin/env python3
"""Checks the parts' object files: no part references a symbol that only a
part it does not link defines. The include check sees the headers; this one
sees what the compiler made, so a bare extern declaration of a higher part's
function or variable, or a call through a declaration copied by hand, fails
the build too, although every part ends up in the one shared library.

    check_symbols.py TABLE OBJECTS NM STAMP

TABLE is the include check's table (check_includes.py): its part entries give
each part's linked parts, closed over. OBJECTS has one line per part,
    name|object;object;...
NM is the symbol lister (binutils' nm). A symbol a part's objects reference
must be defined in the part itself or in a part it links, or in none of the
parts (the framework, the C++ library, the system). Each fault is reported as
OBJECT: error: ... with the symbol and the part that defines it; the script
then fails. On success the stamp file is touched. The tests need no such
check: each part's tests link only that part and the parts below it, so the
link itself refuses a reference upwards (check_test_links.py)."""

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


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    table_file, objects_file, nm, stamp = argv[1:]
    table, objects = Table(table_file), read_objects(objects_file)
    errors = check(table, objects, nm)
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        sys.stderr.write('A part may use only the parts below it that it lists in src/CMakeLists.txt.\n')
        return 1
    with open(stamp, 'w', encoding='utf-8') as f:
        f.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
