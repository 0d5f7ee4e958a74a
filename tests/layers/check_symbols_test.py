#!/usr/bin/env python3
"""The link-level check of the parts (tools/layers/check_symbols.py) on object
files of its own, compiled from a few lines each: a part that uses what it
links passes; a part that reaches a part above or beside it through a bare
declaration, which the include check cannot see, fails with the object, the
symbol and the part that defines it.

    check_symbols_test.py    (CXX and NM name the compiler and nm)"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'layers', 'check_symbols.py')
CXX = os.environ.get('CXX', 'c++')
NM = os.environ.get('NM', 'nm')

PARTS = [
    'part|core|core|||juce_core|',
    'part|motion|motion|core|core|juce_core|',
    'part|interp|interp|core|core|juce_core|',
    'part|engine|engine|motion;interp|motion;core;interp|juce_core|',
]

# What every part defines: core a function and a variable, motion a class with
# a virtual member, interp a function, engine what it uses below it.
SOURCES = {
    'core': ['int CoreValue = 3;\nint CoreTwice (int v) { return 2 * v; }\n'],
    'motion': ['extern int CoreValue;\nint CoreTwice (int);\n'
               'struct Ring { virtual ~Ring(); virtual int Size() const; };\n'
               'Ring::~Ring() {}\nint Ring::Size() const { return CoreTwice (CoreValue); }\n'],
    'interp': ['int CoreTwice (int);\nint InterpRun() { return CoreTwice (1); }\n'],
    'engine': ['struct Ring { virtual ~Ring(); virtual int Size() const; };\nint InterpRun();\n'
               'int EngineStep() { Ring r; return r.Size() + InterpRun(); }\n'],
}


class CheckSymbolsTest(unittest.TestCase):
    # The objects of the parts are compiled once for all the cases.
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = cls.dir.name
        cls.table = os.path.join(cls.root, 'parts.txt')
        with open(cls.table, 'w') as f:
            f.write('\n'.join(['source|%s' % os.path.join(cls.root, 'src')] + PARTS) + '\n')
        cls.base = {part: [cls.compile(part, i, text) for i, text in enumerate(texts)]
                    for part, texts in SOURCES.items()}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def setUp(self):
        self.objects = {part: list(files) for part, files in self.base.items()}

    @classmethod
    def compile(cls, part, index, text):
        source = os.path.join(cls.root, '%s_%d.cpp' % (part, index))
        with open(source, 'w') as f:
            f.write(text)
        obj = source[:-4] + '.o'
        subprocess.run([CXX, '-c', '-O0', source, '-o', obj], check=True)
        return obj

    def check(self, extra=None):
        objects = {p: list(o) for p, o in self.objects.items()}
        if extra:
            part, text = extra
            objects[part].append(self.compile(part, len(objects[part]), text))
        listing = os.path.join(self.root, 'objects.txt')
        with open(listing, 'w') as f:
            for part, files in objects.items():
                f.write('%s|%s\n' % (part, ';'.join(files)))
        stamp = os.path.join(self.root, 'symbols.checked')
        if os.path.exists(stamp):
            os.remove(stamp)
        run = subprocess.run([sys.executable, SCRIPT, self.table, listing, NM, stamp], capture_output=True, text=True)
        return run.returncode, run.stderr, os.path.exists(stamp)

    def test_parts_that_use_what_they_link_pass(self):
        self.assertEqual(self.check(), (0, '', True))

    def test_a_reference_to_a_part_it_does_not_link_fails(self):
        cases = [
            # (part, source, the symbol the error must show, the part that defines it)
            ('core', 'int InterpRun();\nint CoreCalls() { return InterpRun(); }\n', 'InterpRun()', 'interp'),
            ('core', 'extern int EngineTicks;\nint CoreReads() { return EngineTicks; }\n', 'EngineTicks', 'engine'),
            ('interp', 'struct Ring { virtual ~Ring(); virtual int Size() const; };\n'
                       'int InterpMakes() { Ring r; return r.Size(); }\n', 'Ring::Size() const', 'motion'),
            ('motion', 'int InterpRun();\nint MotionAsks() { return InterpRun(); }\n', 'InterpRun()', 'interp'),
        ]
        # The engine defines what the core's second case reads.
        self.objects['engine'].append(self.compile('engine', 9, 'int EngineTicks = 0;\n'))
        self.assertEqual(self.check()[0], 0)
        for part, text, symbol, owner in cases:
            with self.subTest(part=part, symbol=symbol):
                code, errors, stamped = self.check((part, text))
                self.assertEqual(code, 1, errors)
                self.assertFalse(stamped)
                self.assertIn("part '%s' references %s, which only part '%s' defines" % (part, symbol, owner), errors)
                self.assertIn('%s_%d.o: error:' % (part, len(self.objects[part])), errors)

    def test_symbols_of_no_part_and_of_itself_pass(self):
        # The C++ library and the system define these; the part its own helper.
        code, errors, _ = self.check(('core', '#include <string>\n#include <cmath>\n'
                                              'static int Helper() { return 1; }\nint CoreName (double v) '
                                              '{ return (int) std::string ("x").size() + (int) std::sqrt (v) + Helper(); }\n'))
        self.assertEqual(code, 0, errors)


if __name__ == '__main__':
    unittest.main()
