#!/usr/bin/env python3
"""The check of what the test executables link (tools/layers/check_test_links.py)
on link lines of a small build file: executables that link their part and
the parts below it pass; one that links the objects of a part above or beside
its own, one that lacks its own part's objects, and one whose part is not
known fail, each named with the part it reaches."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'layers', 'check_test_links.py')

PARTS = [
    'part|core|core|||juce_core|',
    'part|motion|motion|core|core|juce_core|',
    'part|interp|interp|core|core|juce_core|',
    'part|engine|engine|motion;interp|motion;core;interp|juce_core|',
    'part|handlers|handlers|engine|engine;motion;core;interp|juce_core|',
    'part|app|app|handlers|handlers;engine;motion;core;interp|juce_core|',
]


def link(executable, parts, extra=''):
    objects = ' '.join('src/CMakeFiles/corvantix_%s.dir/%s/A.cpp.o' % (p, p) for p in parts)
    return ('build bin/%s: CXX_EXECUTABLE_LINKER__%s_Release tests/CMakeFiles/%s.dir/b_0.cpp.o %s%s'
            ' | /usr/lib/libgtest.a || src/corvantix_core\n' % (executable, executable, executable, objects, extra))


GOOD = [
    link('corvantix_motion_tests', ['motion', 'core']),
    link('corvantix_engine_tests', ['engine', 'motion', 'core', 'interp']),
    link('corvantix_handlers_script_tests', ['handlers', 'engine', 'core']),
    link('corvantix_handlers_input_tests', ['app', 'handlers', 'engine', 'motion', 'core', 'interp']),
    'build src/CMakeFiles/corvantix_core.dir/core/A.cpp.o: CXX_COMPILER__corvantix_core_Release core/A.cpp\n',
]


class CheckTestLinksTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.table = os.path.join(self.dir.name, 'parts.txt')
        with open(self.table, 'w') as f:
            f.write('\n'.join(['source|%s' % self.dir.name] + PARTS) + '\n')

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self, lines):
        ninja = os.path.join(self.dir.name, 'build.ninja')
        with open(ninja, 'w') as f:
            f.writelines(lines)
        run = subprocess.run([sys.executable, SCRIPT, self.table, ninja], capture_output=True, text=True)
        return run.returncode, run.stderr

    def test_executables_that_link_their_part_and_the_parts_below_pass(self):
        self.assertEqual(self.run_check(GOOD), (0, ''))

    def test_a_link_that_reaches_up_or_misses_its_part_fails(self):
        cases = [
            # (link line, what the error must say)
            (link('corvantix_motion_tests', ['motion', 'core', 'engine']),
             "corvantix_motion_tests: error: the tests of part 'motion' link the objects of part 'engine'"),
            (link('corvantix_motion_tests', ['motion', 'interp']),
             "the tests of part 'motion' link the objects of part 'interp', which is not below it"),
            (link('corvantix_engine_tests', ['motion', 'core']),
             "corvantix_engine_tests: error: the tests of part 'engine' do not link that part's objects"),
            (link('corvantix_handlers_script_tests', ['handlers', 'app']),
             "the tests of part 'handlers' link the objects of part 'app'"),
            (link('corvantix_misc_tests', ['core']),
             'corvantix_misc_tests: error: no part is known for this test executable'),
        ]
        for line, message in cases:
            with self.subTest(message=message):
                code, errors = self.run_check(GOOD + [line])
                self.assertEqual(code, 1, errors)
                self.assertIn(message, errors)

    def test_a_build_file_without_test_executables_fails(self):
        code, errors = self.run_check(GOOD[-1:])
        self.assertEqual(code, 1)
        self.assertIn('no test executable is linked here', errors)


if __name__ == '__main__':
    unittest.main()
