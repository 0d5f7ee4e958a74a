#!/usr/bin/env python3
"""Generates the settings record, its reader, its writer and its field table
from the key table src/settings/SettingsKeys.tsv.

Usage: settings_keys.py <table.tsv> <output folder>

Writes, inside the output folder:
  settings/SettingsStruct.h          the record SettingsStruct and the global MySettings
  settings/SettingsKeyHooks.h        declarations of the hand-written hooks the table names
  settings/SettingsKeysGenerated.cpp SettingsKeys::ReadAll, SettingsKeys::WriteAll and the field table

Only the Python standard library is used. Files are rewritten only when their
content changes, so an unchanged table does not trigger a rebuild.
"""

import os
import re
import sys

NUMERIC_TYPES = {"int", "flag", "choice", "float", "double", "colour"}
KNOWN_FLAGS = {"nokey", "nofield", "rnone", "rforced", "rafter", "rcustom",
               "wnone", "wbefore", "wcustom", "doc"}
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class TableError(Exception):
    pass


class Row:
    def __init__(self, line_no, cells):
        if len(cells) != 9:
            raise TableError("line %d: expected 9 columns, found %d" % (line_no, len(cells)))
        (self.key, count, self.type, self.default, self.min, self.max,
         flags, self.record_after, self.meaning) = cells
        self.line_no = line_no
        if not IDENT.match(self.key):
            raise TableError("line %d: bad key %r" % (line_no, self.key))
        self.count = int(count) if count else 0
        self.flags = set()
        self.group = ""
        for f in filter(None, flags.split(",")):
            if f.startswith("group="):
                self.group = f[6:]
            elif f in KNOWN_FLAGS:
                self.flags.add(f)
            else:
                raise TableError("line %d: unknown flag %r" % (line_no, f))
        m = re.match(r"^text(\d*)$", self.type)
        if m:
            self.kind = "text"
            self.text_size = int(m.group(1)) if m.group(1) else 0
            if self.has_field() and self.text_size < 2:
                raise TableError("line %d: a text field needs a size" % line_no)
        elif self.type in NUMERIC_TYPES:
            self.kind = self.type
            self.text_size = 0
        else:
            raise TableError("line %d: unknown type %r" % (line_no, self.type))
        if (self.min == "") != (self.max == ""):
            raise TableError("line %d: give both bounds or none" % line_no)
        if self.min and self.kind in ("text", "colour", "flag"):
            raise TableError("line %d: %s values take no clamp" % (line_no, self.kind))
        if "nokey" in self.flags and "nofield" in self.flags:
            raise TableError("line %d: nokey and nofield exclude each other" % line_no)
        if "nofield" in self.flags and not (self.flags & {"rcustom", "rnone"}):
            raise TableError("line %d: a key without field needs rcustom or rnone" % line_no)
        if "nofield" in self.flags and not (self.flags & {"wcustom", "wnone"}):
            raise TableError("line %d: a key without field needs wcustom or wnone" % line_no)
        self.defaults = self.parse_defaults()

    def has_field(self):
        return "nofield" not in self.flags

    def has_key(self):
        return "nokey" not in self.flags

    def parse_defaults(self):
        d = self.default
        if self.kind == "text":
            if not (len(d) >= 2 and d[0] == '"' and d[-1] == '"'):
                raise TableError("line %d: text default must be quoted" % self.line_no)
            return [d[1:-1]]
        if d == "index":
            if not self.count:
                raise TableError("line %d: 'index' default needs a count" % self.line_no)
            return [str(i) for i in range(self.count)]
        if d.startswith("="):
            if not IDENT.match(d[1:]):
                raise TableError("line %d: bad default reference" % self.line_no)
            return [d]
        values = [v.strip() for v in d.split(",")]
        if len(values) != 1 and len(values) != max(self.count, 1):
            raise TableError("line %d: %d defaults for %d elements" % (self.line_no, len(values), self.count))
        for v in values:
            if self.kind == "colour":
                if not re.match(r"^0x[0-9a-fA-F]{1,8}$", v):
                    raise TableError("line %d: bad colour %r" % (self.line_no, v))
            elif not re.match(r"^-?\d+(\.\d+)?([eE]-?\d+)?$", v):
                raise TableError("line %d: bad number %r" % (self.line_no, v))
            if self.kind in ("int", "flag", "choice") and not re.match(r"^-?\d+$", v):
                raise TableError("line %d: integer default expected" % self.line_no)
        if self.count and len(values) == 1:
            values = values * self.count
        return values


def read_table(path):
    rows = []
    header_seen = False
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if not header_seen:
                if cells[0] != "key":
                    raise TableError("line %d: header row expected" % n)
                header_seen = True
                continue
            rows.append(Row(n, cells))
    check_table(rows)
    return rows


def check_table(rows):
    keys = set()
    fields = set()
    for r in rows:
        if r.key in keys:
            raise TableError("line %d: key %r twice" % (r.line_no, r.key))
        keys.add(r.key)
        if r.has_field():
            fields.add(r.key)
    for r in rows:
        if r.record_after and r.record_after not in fields:
            raise TableError("line %d: record_after names no field" % r.line_no)
        if r.defaults[0].startswith("=") and r.defaults[0][1:] not in fields:
            raise TableError("line %d: default names no field" % r.line_no)
    # stored names must be unique once indices are appended
    names = set()
    for r in rows:
        if not r.has_key() or "doc" in r.flags:
            continue
        for name in stored_names(r):
            if name in names:
                raise TableError("line %d: stored name %r twice" % (r.line_no, name))
            names.add(name)


def stored_names(r):
    if r.count:
        return [r.key + str(i) for i in range(r.count)]
    return [r.key]


def record_order(rows):
    order = [r for r in rows if r.has_field()]
    for r in rows:
        if r.record_after and r.has_field():
            order.remove(r)
            pos = next(i for i, x in enumerate(order) if x.key == r.record_after)
            order.insert(pos + 1, r)
    return order


# ---------------------------------------------------------------- C++ text

CPP_TYPES = {"int": "int32_t", "flag": "int32_t", "choice": "int32_t",
             "float": "float", "double": "double", "colour": "uint32_t"}


def c_string(s, wide=False):
    # the table writes \n, \" and \\ already in C form; only the prefix differs
    return ('L"' if wide else '"') + s + '"'


def num_literal(kind, v):
    if kind == "colour":
        return v.lower() + "u"
    if kind in ("int", "flag", "choice"):
        iv = int(v)
        return "INT32_MIN" if iv == -2147483648 else str(iv)
    if "." not in v and "e" not in v.lower():
        v = v + ".0"
    return v + ("f" if kind == "float" else "")


def bound_literal(kind, v):
    if kind in ("int", "choice"):
        return str(int(v))
    return num_literal("double", v)


def comment_lines(text, indent, width=96):
    words = text.replace("*/", "* /").split()
    lines, cur = [], ""
    for w in words:
        if len(cur) + len(w) + 1 > width - len(indent) - 4 and cur:
            lines.append(cur)
            cur = w
        else:
            cur = (cur + " " + w) if cur else w
    if cur:
        lines.append(cur)
    if not lines:
        return []
    out = [indent + "/** " + lines[0]]
    out += [indent + "    " + l for l in lines[1:]]
    out[-1] += " */"
    return out


def describe(r):
    parts = []
    if r.count:
        parts.append("[%d]" % r.count)
    if r.min:
        parts.append("clamped %s..%s" % (r.min, r.max))
    d = r.default
    if r.kind == "text":
        parts.append("default %s" % d)
    elif d == "index":
        parts.append("default: the index")
    elif d.startswith("="):
        parts.append("default: the value read for %s" % d[1:])
    else:
        parts.append("default %s" % d)
    if "nokey" in r.flags:
        parts.append("not stored")
    if "rforced" in r.flags:
        parts.append("forced on reading")
    if "rnone" in r.flags and r.has_field():
        parts.append("written, never read")
    if "wnone" in r.flags and r.has_field():
        parts.append("read, never written")
    return "(" + "; ".join(parts) + ")"


def gen_struct(rows):
    out = []
    out.append("// Generated by tools/codegen/settings_keys.py from src/settings/SettingsKeys.tsv.")
    out.append("// Do not edit: change the table and rebuild.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("#include <type_traits>")
    out.append("")
    out.append("/** The settings record: one field for every setting of Settings.settings,")
    out.append("    named after its key. A plain block of fixed-size fields (no pointers, no")
    out.append("    constructors) so that it can be zero-filled, copied and compared as a whole;")
    out.append("    texts are zero-terminated wide-character arrays (see SettingsText.h).")
    out.append("    Lengths are millimetres whatever \"units\" says; indexed fields over the axes")
    out.append("    hold X Y Z A B C U V W in that order. MyGlobalsCls::ReadSettings fills it")
    out.append("    from the settings store, MyGlobalsCls::WriteSettings copies it back. */")
    out.append("struct SettingsStruct")
    out.append("{")
    for r in record_order(rows):
        text = r.meaning + " " + describe(r)
        out += comment_lines(text, "    ")
        if r.kind == "text":
            out.append("    wchar_t %s[%d];" % (r.key, r.text_size))
        elif r.count:
            out.append("    %s %s[%d];" % (CPP_TYPES[r.kind], r.key, r.count))
        else:
            out.append("    %s %s;" % (CPP_TYPES[r.kind], r.key))
    out.append("};")
    out.append("")
    out.append("static_assert (std::is_trivially_copyable<SettingsStruct>::value, \"the record is copied as a block\");")
    out.append("static_assert (sizeof (wchar_t) == 4, \"text fields hold one code point per character\");")
    out.append("")
    out.append("/** The current settings of the running system, read directly by every part of it. */")
    out.append("extern SettingsStruct MySettings;")
    out.append("")
    n = sum(len(stored_names(r)) for r in rows
            if r.has_key() and "wnone" not in r.flags and "doc" not in r.flags
            and "wcustom" not in r.flags)
    out.append("namespace SettingsKeys")
    out.append("{")
    out.append("/** Number of stored names the writer writes from the table itself (hooks add")
    out.append("    \"version\", the two timestamps and the recent files). */")
    out.append("constexpr int tableKeyCount = %d;" % n)
    out.append("}")
    out.append("")
    return "\n".join(out)


def hooks_of(rows):
    hooks = []
    for r in rows:
        if not r.has_key() or "doc" in r.flags:
            continue
        if "rafter" in r.flags:
            hooks.append("AfterRead_" + r.key)
        if "rcustom" in r.flags:
            hooks.append("Read_" + r.key)
    writes = []
    for r in rows:
        if not r.has_key() or "doc" in r.flags:
            continue
        if "wbefore" in r.flags:
            writes.append("BeforeWrite_" + r.key)
        if "wcustom" in r.flags:
            writes.append("Write_" + r.key)
    return hooks, writes


def gen_hooks_header(rows):
    reads, writes = hooks_of(rows)
    out = []
    out.append("// Generated by tools/codegen/settings_keys.py from src/settings/SettingsKeys.tsv.")
    out.append("// Do not edit: the hooks themselves are written by hand in SettingsKeyHooks.cpp.")
    out.append("#pragma once")
    out.append("")
    out.append("#include \"settings/SettingsStruct.h\"")
    out.append("")
    out.append("class SettingsReader;")
    out.append("class SettingsWriter;")
    out.append("struct SettingsHookContext;")
    out.append("")
    out.append("/** The keys with behaviour of their own: the generated reader and writer call")
    out.append("    these at the key's place in the table. */")
    out.append("namespace SettingsKeyHooks")
    out.append("{")
    for h in reads:
        out.append("void %s (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx);" % h)
    for h in writes:
        out.append("void %s (SettingsStruct& s, SettingsWriter& out, SettingsHookContext& ctx);" % h)
    out.append("}")
    out.append("")
    return "\n".join(out)


def default_expr(r, index_var):
    """C++ expression of the default of row r (element index_var for an indexed row)."""
    if r.defaults[0].startswith("="):
        return "s." + r.defaults[0][1:]
    if r.count and len(set(r.defaults)) > 1:
        return "defaults_%s[%s]" % (r.key, index_var)
    return num_literal("double" if r.kind == "float" else r.kind, r.defaults[0])


def read_call(r, name, d):
    """C++ expression reading one value of row r with the default expression d."""
    if r.kind == "flag":
        return "in.Flag (%s, %s)" % (name, d)
    if r.kind == "colour":
        return "in.Colour (%s, %s)" % (name, d)
    if r.kind in ("int", "choice"):
        if r.min:
            return "in.Int (%s, %s, %s, %s)" % (name, d, bound_literal(r.kind, r.min), bound_literal(r.kind, r.max))
        return "in.Int (%s, %s)" % (name, d)
    if r.min:
        expr = "in.Double (%s, %s, %s, %s)" % (name, d, bound_literal("double", r.min), bound_literal("double", r.max))
    else:
        expr = "in.Double (%s, %s)" % (name, d)
    return "(float) " + expr if r.kind == "float" else expr


def write_call(r, name, field):
    if r.kind == "text":
        return "out.Text (%s, %s);" % (name, field)
    if r.kind == "flag":
        return "out.Flag (%s, %s);" % (name, field)
    if r.kind == "colour":
        return "out.Colour (%s, %s);" % (name, field)
    if r.kind in ("int", "choice"):
        return "out.Int (%s, %s);" % (name, field)
    if r.kind == "float":
        # floats are widened to double before they are turned into text
        return "out.Double (%s, (double) %s);" % (name, field)
    return "out.Double (%s, %s);" % (name, field)


def keys_array_name(r):
    return "keys_" + r.key


def gen_cpp(rows):
    out = []
    out.append("// Generated by tools/codegen/settings_keys.py from src/settings/SettingsKeys.tsv.")
    out.append("// Do not edit: change the table and rebuild.")
    out.append("#include \"settings/SettingsKeys.h\"")
    out.append("#include \"settings/SettingsKeyHooks.h\"")
    out.append("#include \"settings/SettingsReader.h\"")
    out.append("#include \"settings/SettingsWriter.h\"")
    out.append("")
    out.append("#include <cstddef>")
    out.append("")
    out.append("// A plain record without constructors: zero-filled before any constructor of")
    out.append("// another file runs, so the global object may point at it from its own.")
    out.append("SettingsStruct MySettings;")
    out.append("")
    out.append("namespace")
    out.append("{")
    for r in rows:
        if r.count and r.has_key() and "doc" not in r.flags:
            names = ", ".join('"%s"' % n for n in stored_names(r))
            out.append("const char* const %s[%d] = { %s };" % (keys_array_name(r), r.count, names))
    for r in rows:
        if r.count and r.has_field() and r.kind != "text" and len(set(r.defaults)) > 1:
            t = "double" if r.kind in ("float", "double") else CPP_TYPES[r.kind]
            vals = ", ".join(num_literal("double" if r.kind == "float" else r.kind, v) for v in r.defaults)
            out.append("const %s defaults_%s[%d] = { %s };" % (t, r.key, r.count, vals))
    out.append("}")
    out.append("")

    # ---------------- reader
    out.append("void SettingsKeys::ReadAll (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx)")
    out.append("{")
    i = 0
    keyed = [r for r in rows if r.has_key() and "doc" not in r.flags]
    while i < len(keyed):
        r = keyed[i]
        if r.group:
            group = [x for x in keyed[i:] if x.group == r.group]
            j = i + len(group)
            if any(g.count != r.count for g in group) or keyed[i:j] != group:
                raise TableError("line %d: group rows must be adjacent and of one count" % r.line_no)
            out.append("    for (int i = 0; i < %d; ++i)" % r.count)
            out.append("    {")
            for g in group:
                out += ["        " + l for l in read_lines(g, "i")]
            out.append("    }")
            for g in group:
                if "rafter" in g.flags:
                    out.append("    SettingsKeyHooks::AfterRead_%s (s, in, ctx);" % g.key)
            i = j
            continue
        if "rcustom" in r.flags:
            out.append("    SettingsKeyHooks::Read_%s (s, in, ctx);" % r.key)
        elif "rnone" in r.flags:
            pass
        elif "rforced" in r.flags:
            if r.count:
                out.append("    for (int i = 0; i < %d; ++i) s.%s[i] = %s;" % (r.count, r.key, num_literal(r.kind, r.defaults[0])))
            else:
                out.append("    s.%s = %s;" % (r.key, num_literal(r.kind, r.defaults[0])))
        elif r.count:
            out.append("    for (int i = 0; i < %d; ++i)" % r.count)
            out += ["        " + l for l in read_lines(r, "i")]
        else:
            out += ["    " + l for l in read_lines(r, None)]
        if "rafter" in r.flags:
            out.append("    SettingsKeyHooks::AfterRead_%s (s, in, ctx);" % r.key)
        i += 1
    out.append("}")
    out.append("")

    # ---------------- writer
    out.append("void SettingsKeys::WriteAll (SettingsStruct& s, SettingsWriter& out, SettingsHookContext& ctx)")
    out.append("{")
    i = 0
    while i < len(keyed):
        r = keyed[i]
        if r.group:
            group = [x for x in keyed[i:] if x.group == r.group]
            out.append("    for (int i = 0; i < %d; ++i)" % r.count)
            out.append("    {")
            for g in group:
                out.append("        " + write_call(g, "%s[i]" % keys_array_name(g), "s.%s[i]" % g.key))
            out.append("    }")
            i += len(group)
            continue
        if "wbefore" in r.flags:
            out.append("    SettingsKeyHooks::BeforeWrite_%s (s, out, ctx);" % r.key)
        if "wcustom" in r.flags:
            out.append("    SettingsKeyHooks::Write_%s (s, out, ctx);" % r.key)
        elif "wnone" in r.flags:
            pass
        elif r.count:
            out.append("    for (int i = 0; i < %d; ++i)" % r.count)
            out.append("        " + write_call(r, "%s[i]" % keys_array_name(r), "s.%s[i]" % r.key))
        else:
            out.append("    " + write_call(r, '"%s"' % r.key, "s." + r.key))
        i += 1
    out.append("}")
    out.append("")

    # ---------------- field table
    out.append("namespace")
    out.append("{")
    out.append("const SettingsKeys::FieldInfo fieldTable[] =")
    out.append("{")
    kinds = {"int": "Int", "flag": "Flag", "choice": "Choice", "float": "Float",
             "double": "Double", "colour": "Colour", "text": "Text"}
    for r in rows:
        if not r.has_field():
            continue
        flags = []
        if not r.has_key():
            flags.append("SettingsKeys::notStored")
        if "rnone" in r.flags or "rforced" in r.flags or "rcustom" in r.flags:
            flags.append("SettingsKeys::notReadPlainly")
        if "rafter" in r.flags:
            flags.append("SettingsKeys::readWithHook")
        if "wnone" in r.flags:
            flags.append("SettingsKeys::notWritten")
        if "wbefore" in r.flags or "wcustom" in r.flags:
            flags.append("SettingsKeys::writtenWithHook")
        lo = bound_literal("double", r.min) if r.min else "0.0"
        hi = bound_literal("double", r.max) if r.max else "0.0"
        if r.kind == "text":
            default = c_string(r.defaults[0])
        elif r.defaults[0].startswith("="):
            default = '"%s"' % r.defaults[0]
        else:
            default = '"%s"' % ",".join(r.defaults)
        out.append("    { \"%s\", %d, SettingsKeys::Kind::%s, offsetof (SettingsStruct, %s), %d, %s, %s, %s, %s, %s },"
                   % (r.key, r.count, kinds[r.kind], r.key, r.text_size,
                      "true" if r.min else "false", lo, hi, default,
                      " | ".join(flags) if flags else "0"))
    out.append("};")
    out.append("}")
    out.append("")
    out.append("const SettingsKeys::FieldInfo* SettingsKeys::GetFieldTable (int& count) noexcept")
    out.append("{")
    out.append("    count = (int) (sizeof (fieldTable) / sizeof (fieldTable[0]));")
    out.append("    return fieldTable;")
    out.append("}")
    out.append("")
    return "\n".join(out)


def read_lines(r, index_var):
    if index_var is None:
        name, field = '"%s"' % r.key, "s." + r.key
    else:
        name = "%s[%s]" % (keys_array_name(r), index_var)
        field = "s.%s[%s]" % (r.key, index_var)
    if r.kind == "text":
        return ["in.Text (%s, %s, %s);" % (name, c_string(r.defaults[0], wide=True), field)]
    return ["%s = %s;" % (field, read_call(r, name, default_expr(r, index_var)))]


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        rows = read_table(argv[1])
        struct_h = gen_struct(rows)
        hooks_h = gen_hooks_header(rows)
        cpp = gen_cpp(rows)
    except TableError as e:
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    out = os.path.join(argv[2], "settings")
    write_if_changed(os.path.join(out, "SettingsStruct.h"), struct_h)
    write_if_changed(os.path.join(out, "SettingsKeyHooks.h"), hooks_h)
    write_if_changed(os.path.join(out, "SettingsKeysGenerated.cpp"), cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
