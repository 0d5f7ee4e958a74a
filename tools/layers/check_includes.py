#!/usr/bin/env python3
"""Checks that the files of one part of the system, or of one tree of code
that uses the parts (the tests, the benchmarks, a tool, the launcher),
include only the headers of the parts they may use, and JUCE module headers
only of the modules those declare; and that a part links only parts its
files include.

    check_includes.py TABLE UNIT STAMP

TABLE is written by src/CMakeLists.txt, one entry a line:
    source|ROOT                      the source root (src/)
    generated|ROOT                   the generated folder, which mirrors src/
    part|NAME|FOLDERS|LINKS|LINKED|MODULES|DECLARED[|APART]
                                     one per part, in layer order; FOLDERS below
                                     the roots, LINKS the parts it links as
                                     declared, LINKED those closed over (a part
                                     may include what the parts it links may
                                     include), lists separated by ';'; DECLARED
                                     the file that declares the part; APART
                                     folders of the part that may not include
                                     one another's headers (they meet only in
                                     headers of the part outside all of them)
    tree|NAME|ROOT|LAYER|FOLDERS     code outside the parts, standing on LAYER
LAYER is a part's name (the tree may use that part and what it links), 'top'
(every part), 'none' (no part) or 'mirror' (a file's folder below ROOT names
its part, as tests/ mirrors src/). FOLDERS gives sub-folders a layer of their
own (folder=LAYER;...), where 'skip' marks a folder without code. The trees
are also include roots: "support/TempFolder.h" is found below tests/.

UNIT is the name of a part or of a tree. Every file of it is read, whatever
its ending, the generated ones of a part too. A header belongs to the part
whose folder is the longest prefix of its path below a root (so a folder inside
another part's folder belongs to the part that names it); a header of a tree
to the layer of its folder. An include is found beside the including file
first, then below the roots, in angle brackets as in quotes, after '../' is
resolved. It is an error when it reaches
  - a part the unit may not use, or a tree's file of a layer it may not use
    (a part never includes the code of a tree),
  - a header below the source root in a folder that no part owns,
  - a file outside every root by climbing with '../',
  - a JUCE module that the part does not declare (the trees, which link the
    framework as a whole, may include any but the launcher none),
  - from a folder the part keeps apart, a header in another of those folders,
or when the file name is a macro that the check cannot follow. A part's
declared link is an error too when no file of the part includes a header of
the linked part itself (a header of a part that the link links is no use of
it): the part then declares a layer it does not stand on, and the link goes,
or gives way to the parts the files do include. Each fault is reported as
FILE:LINE: error: ..., an unused link at the part's declaration; the script
then fails, so the build stops before anything of the unit is compiled. On
success the stamp file is touched."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\b\s*(.*)$')
INCLUDE_NAME = re.compile(r'^([<"])([^">]+)[">]')
JUCE_MODULE = re.compile(r'^(juce_[a-z0-9_]+)/')


class Table:
    def __init__(self, path):
        self.source = None
        self.generated = None
        self.parts = []
        self.trees = []
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.rstrip('\n')
                if not line:
                    continue
                fields = line.split('|')
                kind = fields[0]
                if kind == 'source':
                    self.source = os.path.realpath(fields[1])
                elif kind == 'generated':
                    self.generated = os.path.realpath(fields[1])
                elif kind == 'part':
                    _, name, folders, links, linked, modules, declared = fields[:7]
                    apart = split(fields[7]) if len(fields) > 7 else []
                    self.parts.append({
                        'apart': apart,
                        'name': name,
                        'folders': split(folders),
                        'links': split(links),
                        'linked': set(split(linked)),
                        'modules': set(split(modules)),
                        'declared': declared,
                    })
                elif kind == 'tree':
                    _, name, root, layer, folders = fields
                    self.trees.append({
                        'name': name,
                        'root': os.path.realpath(root),
                        'layer': layer,
                        'folders': dict(f.split('=', 1) for f in split(folders)),
                    })
                else:
                    raise ValueError('%s: unknown entry "%s"' % (path, line))

    def part(self, name):
        return next((p for p in self.parts if p['name'] == name), None)

    def owner(self, relative):
        """The part whose folder is the longest prefix of relative (a path below a root)."""
        best, best_len = None, -1
        for part in self.parts:
            for folder in part['folders']:
                if (relative == folder or relative.startswith(folder + '/')) and len(folder) > best_len:
                    best, best_len = part, len(folder)
        return best

    def layer_of(self, tree, relative):
        """The layer of a file of a tree: the name of a part, 'top', 'none',
        'skip', or None when a mirroring tree's folder names no part."""
        best, best_len = None, -1
        for folder, layer in tree['folders'].items():
            if relative.startswith(folder + '/') and len(folder) > best_len:
                best, best_len = layer, len(folder)
        if best is not None:
            return best
        if tree['layer'] != 'mirror':
            return tree['layer']
        part = self.owner(relative)
        return part['name'] if part else None

    def may_use(self, layer):
        """The parts a file of the layer may include, and its JUCE modules."""
        if layer == 'top':
            return set(p['name'] for p in self.parts), None
        if layer == 'none':
            return set(), set()
        part = self.part(layer)
        return part['linked'] | {part['name']}, part['modules']

    def roots(self):
        roots = [('source', self.source)]
        if self.generated:
            roots.append(('generated', self.generated))
        roots += [('tree', t['root']) for t in self.trees]
        return roots

    def locate(self, path):
        """Where an existing file lies: ('part', part or None, relative) below
        the source or generated root, ('tree', tree, relative) below a tree,
        or None outside every root."""
        path = os.path.realpath(path) if os.path.exists(path) else os.path.normpath(os.path.abspath(path))
        best = None
        for kind, root in self.roots():
            if path.startswith(root + os.sep) and (best is None or len(root) > len(best[1])):
                best = (kind, root)
        if best is None:
            return None
        kind, root = best
        relative = os.path.relpath(path, root).replace(os.sep, '/')
        if kind == 'tree':
            tree = next(t for t in self.trees if t['root'] == root)
            return ('tree', tree, relative)
        return ('part', self.owner(relative), relative)


def split(text):
    return [x for x in text.split(';') if x]


def walk(top):
    for directory, folders, names in os.walk(top):
        folders.sort()
        for name in sorted(names):
            yield os.path.join(directory, name)


def unit_files(table, name):
    """The files of a part or a tree, each with the layer it stands on."""
    part = table.part(name)
    if part is not None:
        for root in filter(None, (table.source, table.generated)):
            for folder in part['folders']:
                for path in walk(os.path.join(root, folder)):
                    relative = os.path.relpath(path, root).replace(os.sep, '/')
                    if table.owner(relative) is part:
                        yield path, name
        return
    tree = next((t for t in table.trees if t['name'] == name), None)
    if tree is None:
        raise KeyError(name)
    for path in walk(tree['root']):
        relative = os.path.relpath(path, tree['root']).replace(os.sep, '/')
        # A tree inside another tree is checked as its own unit.
        inner = table.locate(path)
        if inner is None or inner[0] != 'tree' or inner[1] is not tree:
            continue
        yield path, table.layer_of(tree, relative)


def resolve(table, including, bracket, include):
    """The file an include names: beside the including file first (quoted
    only), then below each root. None when it is none of the project's."""
    candidates = []
    if bracket == '"':
        candidates.append(os.path.join(os.path.dirname(including), include))
    candidates += [os.path.join(root, include) for _, root in table.roots()]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return None


def describe_use(table, allowed):
    names = [p['name'] for p in table.parts if p['name'] in allowed]
    return ', '.join(names) or 'none'


def check_include(table, unit, layer, path, bracket, include):
    """The error text of one include, or None when it is allowed; and the
    name of the part whose header it reaches, or None."""
    allowed, modules = table.may_use(layer)
    in_part = table.part(unit) is not None
    if not in_part and layer != 'none':
        # The trees link the framework as a whole: any of its modules.
        modules = None
    who = "part '%s'" % unit if in_part else "'%s' (standing on %s)" % (unit, layer)

    module = JUCE_MODULE.match(include) if bracket == '<' else None
    if module and modules is not None and module.group(1) not in modules:
        return ('includes <%s> of the JUCE module %s, which %s does not declare (it declares: %s)'
                % (include, module.group(1), who, ', '.join(sorted(modules)) or 'none')), None

    found = resolve(table, path, bracket, include)
    climbs = '..' in include.replace('\\', '/').split('/')
    if found is None:
        # Not there (yet): where the path points, beside the file when it
        # climbs; else a header of a part by its path, or a system or library
        # header.
        where = None
        if climbs and bracket == '"':
            where = table.locate(os.path.join(os.path.dirname(path), include))
            if where is None:
                return 'includes "%s", which climbs out of the source tree' % include, None
        elif climbs:
            return 'includes <%s>, which climbs out of the include roots' % include, None
        else:
            normal = os.path.normpath(include).replace(os.sep, '/')
            target = table.owner(normal)
            where = ('part', target, normal) if target else None
    else:
        where = table.locate(found)
        if where is None:
            if climbs:
                return 'includes "%s", which climbs out of the source tree to %s' % (include, found), None
            return None, None

    if where is None:
        return None, None
    kind, owner, relative = where
    if kind == 'part':
        if owner is None:
            return ('includes "%s", a header in a folder that no part owns (%s): declare the folder '
                    'in a part in src/CMakeLists.txt' % (include, relative)), None
        if in_part and owner['name'] == unit:
            error = check_apart(table, owner, path, include, relative)
            if error:
                return error, owner['name']
        if owner['name'] in allowed:
            return None, owner['name']
        return ('includes "%s" of part \'%s\', which %s does not link (it links: %s)'
                % (include, owner['name'], who, describe_use(table, allowed - {unit}))), owner['name']

    # A file of a tree: the parts never include one; a tree's file only one of its layers.
    if in_part:
        return ('includes "%s" of \'%s\', code outside the parts, which %s may not use'
                % (include, owner['name'], who)), None
    target = table.layer_of(owner, relative)
    if target is None:
        return 'includes "%s" of \'%s\', in a folder that names no part' % (include, owner['name']), None
    if target in ('skip', 'none'):
        return None, None
    if target == 'top' and layer != 'top':
        return ('includes "%s" of \'%s\', which stands on every part and which %s may not use'
                % (include, owner['name'], who)), None
    if target == 'top' or target in allowed:
        return None, None
    return ('includes "%s" of \'%s\' standing on part \'%s\', which %s may not use (it may use: %s)'
            % (include, owner['name'], target, who, describe_use(table, allowed))), None


def apart_folder(part, relative):
    """The folder of the part's kept-apart folders that holds relative, or None."""
    return next((f for f in part['apart'] if relative.startswith(f + '/')), None)


def check_apart(table, part, path, include, relative):
    """The error of an include from one of the part's kept-apart folders into
    another of them, or None."""
    if not part['apart']:
        return None
    here = table.locate(path)
    if here is None or here[0] != 'part' or here[1] is not part:
        return None
    source, target = apart_folder(part, here[2]), apart_folder(part, relative)
    if source is None or target is None or source == target:
        return None
    return ('includes "%s" of %s/, which %s/ may not include: part \'%s\' keeps %s apart, and they meet only '
            'in its headers outside them' % (include, target, source, part['name'],
                                              ', '.join(f + '/' for f in part['apart'])))


def declaration(part):
    """FILE:LINE of the call that declares the part, or FILE alone when the
    call is not found there."""
    where = part['declared']
    call = re.compile(r'^\s*corvantix_part\s*\(\s*%s(\s|\)|$)' % re.escape(part['name']))
    try:
        with open(where, encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                if call.match(line):
                    return '%s:%d' % (where, number)
    except OSError:
        pass
    return where


def unused_links(table, part, used):
    """The errors of the links of a part that no file of it includes."""
    return ['%s: error: part \'%s\' links \'%s\', which no file of it includes: remove the link, and link '
            'instead the parts below it whose headers its files include' % (declaration(part), part['name'], link)
            for link in part['links'] if link not in used]


def check(table, unit):
    """The errors of the unit's includes, and of a part's links that no file of it uses."""
    errors = []
    used = set()
    for path, layer in unit_files(table, unit):
        if layer == 'skip':
            continue
        try:
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = list(f)
        except OSError as e:
            errors.append('%s:1: error: cannot be read (%s)' % (path, e.strerror))
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            if layer is None:
                errors.append('%s:%d: error: includes in a folder of \'%s\' that names no part: put the file '
                              'in the folder of the part it tests, or give the folder a layer'
                              % (path, number, unit))
                break
            name = INCLUDE_NAME.match(m.group(1).strip())
            if not name:
                errors.append('%s:%d: error: includes a file named by a macro (%s), which the layer check '
                              'cannot follow: name the header itself' % (path, number, m.group(1).strip()))
                continue
            error, part = check_include(table, unit, layer, path, *name.groups())
            if error:
                errors.append('%s:%d: error: %s' % (path, number, error))
            used.add(part)
    part = table.part(unit)
    return errors, unused_links(table, part, used) if part is not None else []


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    table_file, unit, stamp = argv[1:]
    table = Table(table_file)
    if table.part(unit) is None and not any(t['name'] == unit for t in table.trees):
        sys.stderr.write('check_includes.py: no part or tree \'%s\' in %s\n' % (unit, table_file))
        return 2
    errors, unused = check(table, unit)
    if not errors and not unused:
        with open(stamp, 'w', encoding='utf-8') as f:
            f.write('ok\n')
        return 0
    sys.stderr.write('\n'.join(errors + unused) + '\n')
    if errors:
        sys.stderr.write('\'%s\' includes headers it may not use: a part may include only the parts below '
                         'it that it lists in src/CMakeLists.txt, and a test only its part and those.\n' % unit)
    if unused:
        sys.stderr.write('\'%s\' links parts it does not use: a part lists in src/CMakeLists.txt only the parts '
                         'whose headers its files include.\n' % unit)
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
