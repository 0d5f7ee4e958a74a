#!/usr/bin/env python3
"""The include check of the parts (tools/layers/check_includes.py) on a small
tree of its own: what a part may include passes, a header of a part above or
beside it and an undeclared JUCE module fail with the file, the line and the
part reached, and a folder inside another part's folder is its own part."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'layers', 'check_includes.py')

PARTS = '\n'.join([
    'core|core||juce_core',
    'motion|motion|core|juce_core',
    'interp|interp|core|juce_core',
    'engine|motion/engine|motion;core;interp|juce_core',
    'gui|gui|engine;motion;core;interp|juce_core;juce_gui_basics',
]) + '\n'


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.dir.name, 'src')
        self.parts = os.path.join(self.dir.name, 'parts.txt')
        with open(self.parts, 'w') as f:
            f.write(PARTS)
        self.write('core/Base.h', '#pragma once\n#include <juce_core/juce_core.h>\n#include <vector>\n')
        self.write('motion/Ring.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('interp/Run.h', '#pragma once\n#include "core/Base.h"\n')
        self.write('motion/engine/Engine.cpp', '#include "motion/Ring.h"\n#include "interp/Run.h"\n')
        self.write('gui/Window.cpp', '#include "motion/engine/Engine.h"\n#include <juce_gui_basics/juce_gui_basics.h>\n')

    def tearDown(self):
        self.dir.cleanup()

    def write(self, relative, text):
        path = os.path.join(self.src, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def check(self, part):
        stamp = os.path.join(self.dir.name, part + '.checked')
        run = subprocess.run([sys.executable, SCRIPT, self.parts, part, self.src, stamp],
                             capture_output=True, text=True)
        return run.returncode, run.stderr, os.path.exists(stamp)

    def test_allowed_includes_pass_and_leave_the_stamp(self):
        for part in ('core', 'motion', 'interp', 'engine', 'gui'):
            code, errors, stamped = self.check(part)
            self.assertEqual((code, errors, stamped), (0, '', True), part)

    def test_forbidden_includes_name_file_line_and_part(self):
        cases = [
            # (file, text, part checked, line of the fault, what the error must name)
            ('core/Low.cpp', '#include <cmath>\n\n#include "motion/Ring.h"\n', 'core', 3, "part 'motion'"),
            ('motion/Ring.cpp', '#include "interp/Run.h"\n', 'motion', 1, "part 'interp'"),         # beside it
            ('motion/Plan.cpp', '#include "motion/engine/Engine.h"\n', 'motion', 1, "part 'engine'"),  # sub-folder above
            ('interp/Log.cpp', '  #  include "gui/Window.h"\n', 'interp', 1, "part 'gui'"),
            ('motion/Draw.h', '#include <juce_gui_basics/juce_gui_basics.h>\n', 'motion', 1, 'JUCE module juce_gui_basics'),
        ]
        for relative, text, part, line, named in cases:
            with self.subTest(relative):
                self.write(relative, text)
                code, errors, stamped = self.check(part)
                self.assertEqual(code, 1)
                self.assertFalse(stamped)
                self.assertIn('%s:%d: error:' % (os.path.join(self.src, relative), line), errors)
                self.assertIn(named, errors)
                os.remove(os.path.join(self.src, relative))

    def test_include_beside_the_file_belongs_to_its_own_part(self):
        # "Ring.h" from a file in motion/ is motion's own header, not a top-level one.
        self.write('motion/Use.cpp', '#include "Ring.h"\n')
        self.assertEqual(self.check('motion')[0], 0)


if __name__ == '__main__':
    unittest.main()
