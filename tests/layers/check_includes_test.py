#!/usr/bin/env python3
"""The include check of the parts (tools/layers/check_includes.py) on a small
tree of its own: what a part or a tree of code above the parts may include
passes; each way of reaching a header it may not use fails with the file,
the line and what was reached; a part that links a part none of its files
includes fails with the place of its declaration and the link."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'layers', 'check_includes.py')

# (name, folders, the parts it links, its JUCE modules), lowest first, as the
# declarations of DECLARATIONS make them.
PARTS = [
    ('core', 'core', '', 'juce_core'),
    ('motion', 'motion', 'core', 'juce_core'),
    ('interp', 'interp', 'core', 'juce_core'),
    ('engine', 'motion/engine', 'motion;interp', 'juce_core'),
    ('gui', 'gui', 'engine', 'juce_core;juce_gui_basics'),
]
DECLARATIONS = ('# The parts.\n'
                'corvantix_part(core FOLDERS core)\n'
                'corvantix_part(motion FOLDERS motion LINKS core)\n'
                'corvantix_part(interp FOLDERS interp LINKS core)\n'
                'corvantix_part(engine FOLDERS motion/engine LINKS motion interp)\n'
                'corvantix_part (gui GUI FOLDERS gui\n'
                '    LINKS engine)\n')


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.src = os.path.join(self.root, 'src')
        self.table = os.path.join(self.root, 'parts.txt')
        self.declarations = os.path.join(self.src, 'CMakeLists.txt')
        self.write('src/CMakeLists.txt', DECLARATIONS)
        self.write_table()
        self.write('src/core/Base.h', '#pragma once\n#include <juce_core/juce_core.h>\n#include <vector>\n')
        self.write('src/motion/Ring.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('src/interp/Run.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('src/motion/engine/Engine.cpp', '#include "motion/Ring.h"\n#include "interp/Run.h"\n')
        self.write('src/gui/Window.cpp', '#include "motion/engine/Engine.h"\n#include <juce_gui_basics/juce_gui_basics.h>\n')
        self.write('src/misc/Loose.h', '#pragma once\n')
        self.write('src/launcher/main.cpp', 'extern "C" int Run (int, char**);\nint main (int c, char** v) { return Run (c, v); }\n')
        self.write('build/generated/interp/Table.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('tests/support/TempFolder.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('tests/motion/RingTest.cpp', '#include "motion/Ring.h"\n#include "support/TempFolder.h"\n#include <gtest/gtest.h>\n')
        self.write('tests/motion/engine/Rig.h', '#pragma once\n#include "motion/engine/Engine.h"\n#include "interp/Run.h"\n')
        self.write('tests/gui/input/AppTest.cpp', '#include "gui/Window.h"\n#include "motion/engine/Rig.h"\n')
        self.write('tests/data/sample.cpp', '#include "gui/Window.h"\n')
        self.write('bench/EngineBench.cpp', '#include "../tests/motion/engine/Rig.h"\n#include "gui/Window.h"\n'
                                            '#include <juce_gui_extra/juce_gui_extra.h>\n')

    def tearDown(self):
        self.dir.cleanup()

    def write_table(self, links=None, apart=None):
        """The table as the build writes it; links replaces what some parts
        link, apart gives some parts folders kept apart."""
        links = links or {}
        apart = apart or {}
        closures, entries = {}, []
        for name, folders, linked, modules in PARTS:
            linked = links.get(name, linked)
            closure = []
            for lower in filter(None, linked.split(';')):
                closure += [p for p in [lower] + closures[lower] if p not in closure]
            closures[name] = closure
            entries.append('part|%s|%s|%s|%s|%s|%s|%s' % (name, folders, linked, ';'.join(closure), modules,
                                                         self.declarations, apart.get(name, '')))
        with open(self.table, 'w') as f:
            f.write('\n'.join([
                'source|%s' % self.src,
                'generated|%s' % os.path.join(self.root, 'build', 'generated'),
            ] + entries + [
                'tree|launcher|%s|none|' % os.path.join(self.src, 'launcher'),
                'tree|tests|%s|mirror|support=core;data=skip;gui/input=top' % os.path.join(self.root, 'tests'),
                'tree|bench|%s|top|' % os.path.join(self.root, 'bench'),
            ]) + '\n')

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def check(self, unit):
        stamp = os.path.join(self.root, unit + '.checked')
        if os.path.exists(stamp):
            os.remove(stamp)
        run = subprocess.run([sys.executable, SCRIPT, self.table, unit, stamp], capture_output=True, text=True)
        return run.returncode, run.stderr, os.path.exists(stamp)

    def test_allowed_includes_pass_and_leave_the_stamp(self):
        for unit in ('core', 'motion', 'interp', 'engine', 'gui', 'launcher', 'tests', 'bench'):
            code, errors, stamped = self.check(unit)
            self.assertEqual((code, errors, stamped), (0, '', True), unit)

    def test_each_way_to_a_forbidden_header_names_file_line_and_what_it_reached(self):
        cases = [
            # (file, text, unit checked, line of the fault, what the error must name)
            ('src/core/Low.cpp', '#include <cmath>\n\n#include "motion/Ring.h"\n', 'core', 3, "part 'motion'"),
            ('src/motion/Ring.cpp', '#include "interp/Run.h"\n', 'motion', 1, "part 'interp'"),     # beside it
            ('src/motion/Plan.cpp', '#include "motion/engine/Engine.h"\n', 'motion', 1, "part 'engine'"),  # sub-folder above
            ('src/interp/Log.cpp', '  #  include "gui/Window.h"\n', 'interp', 1, "part 'gui'"),
            ('src/motion/Draw.h', '#include <juce_gui_basics/juce_gui_basics.h>\n', 'motion', 1, 'JUCE module juce_gui_basics'),
            # A project header in angle brackets.
            ('src/core/Angle.cpp', '#include <motion/Ring.h>\n', 'core', 1, "part 'motion'"),
            ('src/interp/Next.cpp', '#include_next <gui/Window.h>\n', 'interp', 1, "part 'gui'"),
            # Climbing with ../, to a header that exists and to one that does not.
            ('src/core/Climb.cpp', '#include "../motion/Ring.h"\n', 'core', 1, "part 'motion'"),
            ('src/core/Deep.cpp', '#include "../interp/../motion/engine/Engine.cpp"\n', 'core', 1, "part 'engine'"),
            ('src/core/Gone.cpp', '#include "../gui/NotYet.h"\n', 'core', 1, "part 'gui'"),
            ('src/core/Out.cpp', '#include "../../bench/EngineBench.cpp"\n', 'core', 1, "'bench'"),
            ('src/core/Away.cpp', '#include "../../../../etc/x.h"\n', 'core', 1, 'climbs out of the source tree'),
            # A header in a folder that no part owns.
            ('src/core/Loose.cpp', '#include "misc/Loose.h"\n', 'core', 1, 'no part owns'),
            # Other endings are read as well, and a file named by a macro cannot be followed.
            ('src/core/Table.inc', '#include "motion/Ring.h"\n', 'core', 1, "part 'motion'"),
            ('src/core/Rows.def', '#include "gui/Window.h"\n', 'core', 1, "part 'gui'"),
            ('src/core/Macro.cpp', '#define HEADER "motion/Ring.h"\n#include HEADER\n', 'core', 2, 'named by a macro'),
            # A generated file of a part, and a generated header of a part above.
            ('build/generated/core/Keys.cpp', '#include "motion/Ring.h"\n', 'core', 1, "part 'motion'"),
            ('src/core/UsesGenerated.cpp', '#include "interp/Table.h"\n', 'core', 1, "part 'interp'"),
            # A part never includes test code.
            ('src/gui/Test.cpp', '#include "support/TempFolder.h"\n', 'gui', 1, 'outside the parts'),
            # The tests: a test of a part includes only it and the parts below,
            # test code of a part above neither, and the support only the core.
            ('tests/core/BaseTest.cpp', '#include "motion/Ring.h"\n', 'tests', 1, "part 'motion'"),
            ('tests/motion/UsesRig.cpp', '#include "motion/engine/Rig.h"\n', 'tests', 1, "standing on part 'engine'"),
            ('tests/interp/UsesRig.cpp', '#include "../motion/engine/Rig.h"\n', 'tests', 1, "standing on part 'engine'"),
            ('tests/support/Machine.h', '#include "interp/Run.h"\n', 'tests', 1, "part 'interp'"),
            ('tests/core/UsesApp.cpp', '#include "gui/input/AppTest.cpp"\n', 'tests', 1, "'tests', which stands on every part"),
            ('tests/stray/Lost.cpp', '#include "core/Base.h"\n', 'tests', 1, 'names no part'),
            ('tests/motion/Plan.inc', '#include <gui/Window.h>\n', 'tests', 1, "part 'gui'"),
            # The launcher includes no part.
            ('src/launcher/Extra.cpp', '#include "core/Base.h"\n', 'launcher', 1, "part 'core'"),
            # The benchmarks stand on every part, but only on the parts.
            ('bench/Loose.cpp', '#include "misc/Loose.h"\n', 'bench', 1, 'no part owns'),
        ]
        for relative, text, unit, line, named in cases:
            with self.subTest(relative):
                self.write(relative, text)
                try:
                    code, errors, stamped = self.check(unit)
                    self.assertEqual(code, 1, errors)
                    self.assertFalse(stamped)
                    self.assertIn('%s:%d: error:' % (os.path.join(self.root, relative), line), errors)
                    self.assertIn(named, errors)
                finally:
                    os.remove(os.path.join(self.root, relative))
                self.assertEqual(self.check(unit)[0], 0)

    def test_folders_kept_apart_meet_only_in_the_parts_other_headers(self):
        self.write_table(apart={'interp': 'interp/read;interp/exec'})
        self.write('src/interp/read/Reader.h', '#pragma once\n#include "interp/Run.h"\n')
        self.write('src/interp/exec/Exec.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('src/interp/run/State.h', '#pragma once\n#include "interp/read/Reader.h"\n'
                                             '#include "interp/exec/Exec.h"\n')
        self.write('src/interp/read/Reader.cpp', '#include "Reader.h"\n#include "interp/run/State.h"\n')
        self.write('src/interp/exec/Exec.cpp', '#include "../run/State.h"\n')
        # Above the part, and in the tests, both sides may be included together.
        self.write('src/motion/engine/UsesBoth.cpp', '#include "interp/read/Reader.h"\n#include "interp/exec/Exec.h"\n')
        self.write('tests/interp/BothTest.cpp', '#include "interp/read/Reader.h"\n#include "interp/exec/Exec.h"\n')
        for unit in ('interp', 'engine', 'tests'):
            self.assertEqual(self.check(unit)[:2], (0, ''), unit)

        cases = [
            ('src/interp/exec/Step.cpp', '#include "interp/read/Reader.h"\n', 'interp/read/'),
            ('src/interp/read/Step.cpp', '#include <cmath>\n#include "../exec/Exec.h"\n', 'interp/exec/'),
            ('src/interp/read/deep/Step.h', '#include "interp/exec/Exec.h"\n', 'interp/exec/'),
            ('src/interp/exec/Table.inc', '#include <interp/read/Reader.h>\n', 'interp/read/'),
        ]
        for relative, text, reached in cases:
            with self.subTest(relative):
                self.write(relative, text)
                try:
                    code, errors, stamped = self.check('interp')
                    self.assertEqual(code, 1, errors)
                    self.assertFalse(stamped)
                    line = text.count('\n')
                    self.assertIn('%s:%d: error:' % (os.path.join(self.root, relative), line), errors)
                    self.assertIn('of %s, which' % reached, errors)
                finally:
                    os.remove(os.path.join(self.root, relative))
                self.assertEqual(self.check('interp')[0], 0)

    def test_include_beside_the_file_belongs_to_its_own_part(self):
        # "Ring.h" from a file in motion/ is motion's own header, not a top-level one.
        self.write('src/motion/Use.cpp', '#include "Ring.h"\n')
        self.assertEqual(self.check('motion')[0], 0)
        # "engine/Rig.h" beside a motion test is the engine test's, which the motion tests may not use.
        self.write('tests/motion/UsesRig.cpp', '#include "engine/Rig.h"\n')
        code, errors, _ = self.check('tests')
        self.assertEqual(code, 1)
        self.assertIn("standing on part 'engine'", errors)

    def test_a_link_that_no_file_of_the_part_includes_fails_at_its_declaration(self):
        cases = [
            # (what gui links, files written, the links the errors must name; none: it passes)
            ('engine;interp', {}, ['interp']),
            # Headers of motion reached only through engine, and a header of the
            # sub-folder motion/engine, are no use of motion.
            ('motion;engine', {}, ['motion']),
            ('core;engine;interp', {}, ['core', 'interp']),
            # The part's tests and the code of other parts do not use its links.
            ('engine;interp', {'tests/gui/WindowTest.cpp': '#include "interp/Run.h"\n',
                               'src/motion/engine/Step.cpp': '#include "interp/Run.h"\n'}, ['interp']),
            # A use anywhere in the part's files counts: a generated file, a file
            # of another ending, angle brackets, a climb, a header not there yet.
            ('engine;interp', {'build/generated/gui/Keys.h': '#include "interp/Run.h"\n'}, []),
            ('engine;interp', {'src/gui/Rows.inc': '#include <interp/Run.h>\n'}, []),
            ('engine;interp', {'src/gui/Climb.cpp': '#include "../interp/Run.h"\n'}, []),
            ('engine;interp', {'src/gui/Later.cpp': '#include "interp/Later.h"\n'}, []),
        ]
        for linked, files, unused in cases:
            with self.subTest(linked=linked, files=sorted(files)):
                self.write_table({'gui': linked})
                for relative, text in files.items():
                    self.write(relative, text)
                try:
                    code, errors, stamped = self.check('gui')
                    if not unused:
                        self.assertEqual((code, errors, stamped), (0, '', True))
                        continue
                    self.assertEqual(code, 1, errors)
                    self.assertFalse(stamped)
                    for link in unused:
                        self.assertIn("%s:6: error: part 'gui' links '%s', which no file of it includes"
                                      % (self.declarations, link), errors)
                    self.assertEqual(errors.count(': error:'), len(unused), errors)
                finally:
                    for relative in files:
                        os.remove(os.path.join(self.root, relative))
        self.write_table()
        self.assertEqual(self.check('gui')[0], 0)

    def test_files_without_includes_and_skipped_folders_pass(self):
        self.write('tests/CMakeLists.txt', 'add_test(NAME x COMMAND y)\n')
        self.write('tests/stray/notes.txt', 'plain text\n')
        self.write('src/core/Keys.tsv', 'key\tvalue\n')
        for unit in ('core', 'tests'):
            self.assertEqual(self.check(unit)[0], 0, unit)


if __name__ == '__main__':
    unittest.main()
