#!/usr/bin/env python3
"""Checks that the sources and headers of one part of the system include only
the headers of the parts it links (and of itself), and JUCE module headers only
of the modules it declares.

    check_includes.py PARTS_FILE PART SOURCE_ROOT STAMP

PARTS_FILE is written by src/CMakeLists.txt: one line per part, in layer order,
    name|folder;folder|linked part;linked part|juce_module;juce_module
where the linked parts are already closed over (a part may include what the
parts it links may include). A header belongs to the part whose folder is the
longest prefix of its path below src/ (generated headers mirror that tree),
so src/motion/engine belongs to the engine even though src/motion is motion's.
The generated sources are not checked: their generators are.

Every forbidden include is reported as FILE:LINE: error: ... naming the part
it reaches; the script then fails, so the build stops before anything of the
part is compiled. On success the stamp file is touched."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
JUCE_MODULE = re.compile(r'^(juce_[a-z0-9_]+)/')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.inl')


def read_parts(path):
    parts = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            name, folders, linked, modules = line.split('|')
            parts.append({
                'name': name,
                'folders': [d for d in folders.split(';') if d],
                'linked': set(p for p in linked.split(';') if p),
                'modules': set(m for m in modules.split(';') if m),
            })
    return parts


def owner(parts, relative):
    """The part whose folder is the longest prefix of relative (a path below src/)."""
    best, best_len = None, -1
    for part in parts:
        for folder in part['folders']:
            if (relative == folder or relative.startswith(folder + '/')) and len(folder) > best_len:
                best, best_len = part, len(folder)
    return best


def own_files(parts, part, source_root):
    for folder in part['folders']:
        top = os.path.join(source_root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, source_root).replace(os.sep, '/')
                if owner(parts, relative) is part:
                    yield path, relative


def included_part(parts, include, including_relative, source_root):
    """The part an include reaches, or None for a header outside the parts.
    A quoted include is found beside the including file first, then below the
    include roots (src/ and the generated folder, which mirror each other)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_relative), include)).replace(os.sep, '/')
    if not beside.startswith('../') and os.path.exists(os.path.join(source_root, beside)):
        return owner(parts, beside)
    return owner(parts, os.path.normpath(include).replace(os.sep, '/'))


def check(parts, part, source_root):
    errors = []
    allowed = part['linked'] | {part['name']}
    for path, relative in own_files(parts, part, source_root):
        with open(path, encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                bracket, include = m.groups()
                module = JUCE_MODULE.match(include) if bracket == '<' else None
                if module:
                    if module.group(1) not in part['modules']:
                        errors.append('%s:%d: error: includes <%s> of the JUCE module %s, which part \'%s\' '
                                      'does not declare (it declares: %s)'
                                      % (path, number, include, module.group(1), part['name'],
                                         ', '.join(sorted(part['modules'])) or 'none'))
                    continue
                if bracket == '<':
                    continue
                target = included_part(parts, include, relative, source_root)
                if target is None or target['name'] in allowed:
                    continue
                errors.append('%s:%d: error: includes "%s" of part \'%s\', which part \'%s\' does not link '
                              '(it links: %s)'
                              % (path, number, include, target['name'], part['name'],
                                 ', '.join(p['name'] for p in parts if p['name'] in part['linked']) or 'none'))
    return errors


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    parts_file, name, source_root, stamp = argv[1:]
    parts = read_parts(parts_file)
    part = next((p for p in parts if p['name'] == name), None)
    if part is None:
        sys.stderr.write('check_includes.py: no part \'%s\' in %s\n' % (name, parts_file))
        return 2
    errors = check(parts, part, source_root)
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        sys.stderr.write('Part \'%s\' includes headers of parts it does not link: a part may include only '
                         'the parts below it that it lists in src/CMakeLists.txt.\n' % name)
        return 1
    with open(stamp, 'w', encoding='utf-8') as f:
        f.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
