#!/usr/bin/env python3
"""Checks what the test executables link: each one links the objects of its
own part and of the parts below it, and of no part above or beside it, so
that a test which calls into a part above its own fails to link.

    check_test_links.py TABLE BUILD_NINJA

TABLE is the include check's table (check_includes.py); BUILD_NINJA the
build's build.ninja, whose link lines name every object an executable links.
The part of an executable comes from its name:
    corvantix_PART_tests          PART
    corvantix_PART_input_tests    app (the real-input tests drive the main window)
    corvantix_handlers_script_tests  handlers
    corvantix_thread_tests        controllers
Any other test executable is a fault: it has to be named here. Each fault is
printed as EXECUTABLE: error: ...; the script then fails."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import Table  # noqa: E402

LINK = re.compile(r'^build (\S*bin/(corvantix_\w+_tests)): CXX_EXECUTABLE_LINKER\S* (.*)$')
PART_OBJECT = re.compile(r'CMakeFiles/corvantix_(\w+)\.dir/')
SPECIAL = {'corvantix_handlers_script_tests': 'handlers', 'corvantix_thread_tests': 'controllers'}


def part_of(executable, parts):
    if executable in SPECIAL:
        return SPECIAL[executable] if SPECIAL[executable] in parts else None
    name = executable[len('corvantix_'):-len('_tests')]
    if name.endswith('_input') and name[:-len('_input')] in parts:
        return 'app'
    return name if name in parts else None


def check(table, ninja_file):
    parts = {p['name']: p for p in table.parts}
    errors = []
    seen = 0
    with open(ninja_file, encoding='utf-8') as f:
        for line in f:
            match = LINK.match(line.rstrip('\n'))
            if not match:
                continue
            seen += 1
            executable = match.group(2)
            inputs = match.group(3).split(' | ')[0].split(' || ')[0]
            linked = {m.group(1) for m in PART_OBJECT.finditer(inputs) if m.group(1) in parts}
            part = part_of(executable, parts)
            if part is None:
                errors.append('%s: error: no part is known for this test executable '
                              '(name it corvantix_PART_tests, or add it to %s)' % (executable, __file__))
                continue
            allowed = parts[part]['linked'] | {part}
            for other in sorted(linked - allowed):
                errors.append("%s: error: the tests of part '%s' link the objects of part '%s', "
                              "which is not below it" % (executable, part, other))
            if part not in linked:
                errors.append("%s: error: the tests of part '%s' do not link that part's objects" % (executable, part))
    if seen == 0:
        errors.append('%s: error: no test executable is linked here' % ninja_file)
    return errors


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    errors = check(Table(argv[1]), argv[2])
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
