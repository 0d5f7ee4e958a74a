#!/usr/bin/env python3
"""Generates the named system parameters from NamedParams.tsv.

Usage: namedparams.py TABLE.tsv OUTPUT_DIR

Writes into OUTPUT_DIR:
  NamedParamIds.h      the id constants (enum class NamedParamId)
  NamedParamsData.cpp  the registry rows and the modal state's ReadValue and
                       WriteValue dispatch

The table is checked before anything is written: unique lower-case names and
positive ids, known unit types, access kinds, index kinds and limits, an
absent value wherever the source needs an object that may be missing, and a
writable source that can be assigned. Settings-bound rows name the fields of
the settings record (SettingsStruct) by their settings keys; a name that is
no field fails the build.
"""
import os
import re
import sys

COLUMNS = ["name", "id", "unit", "access", "index", "limit", "source", "absent", "after", "write"]
ACCESS = {"r": "readOnly", "w": "modal", "s": "settings"}
INDEX = {"-": "none", "axis": "axis", "xyz": "xyz", "num": "num", "bit": "bit", "aux": "aux"}
INDEX_CHECK = {
    "axis": "index < 0 || index > 8",
    "xyz": "index < 0 || index > 2",
    "bit": "index < 1 || index > 32",
    "aux": "index < 1 || index > 8",
}
LETTER_LIMITS = {
    "L": (-1e6, 1e6), "P": (0, 1e6), "S": (0.001, 1e6), "J": (0.01, 1e6), "A": (0, 1e8),
    "U": (1e-5, 2e7), "D": (0, 30), "O": (0, 10), "T": (-10, 10), "R": (0, 5), "E": (0.001, 2500),
}
INT_LIMITS = ("F", "flag", "int", "sat", "trunc", "toolnumber", "code", "code10")
AFTER = {"-", "recompute", "clearname", "tooldirty", "live"}
OBJECTS = ("tool", "csys", "provider", "machine")


class TableError(Exception):
    pass


def number_text(value):
    text = repr(float(value))
    return text if ("e" in text or "." in text or "n" in text) else text + ".0"


class Limit:
    """A parsed limit cell."""

    def __init__(self, cell):
        self.cell = cell
        self.kind, self.lo, self.hi, self.otherwise, self.codes = "none", 0.0, 0.0, 0.0, []
        m = None
        if cell == "-":
            return
        if cell in LETTER_LIMITS:
            self.kind = "clamp"
            self.lo, self.hi = LETTER_LIMITS[cell]
        elif cell == "F":
            self.kind, self.lo = "flag", 1e-6
        elif cell == "trunc":
            self.kind = "truncate"
        elif cell == "toolnumber":
            self.kind, self.lo, self.hi = "toolNumber", 0, 999
        elif (m := re.fullmatch(r"clamp\(([-\d.e]+),([-\d.e]+)\)", cell)):
            self.kind, self.lo, self.hi = "clamp", float(m[1]), float(m[2])
        elif (m := re.fullmatch(r"flag\(([-\d.e]+)\)", cell)):
            self.kind, self.lo = "flag", float(m[1])
        elif (m := re.fullmatch(r"int\((-?\d+),(-?\d+),(-?\d+)\)", cell)):
            self.kind, self.lo, self.hi, self.otherwise = "intElse", int(m[1]), int(m[2]), int(m[3])
        elif (m := re.fullmatch(r"sat\((-?\d+),(-?\d+)\)", cell)):
            self.kind, self.lo, self.hi = "intSaturate", int(m[1]), int(m[2])
        elif (m := re.fullmatch(r"(code10|code)\(([^)]*)\)", cell)):
            self.kind = "code10" if m[1] == "code10" else "code"
            for pair in m[2].split(","):
                value, code = pair.split("=")
                self.codes.append((float(value), int(code)))
            if len({c for _, c in self.codes}) != len(self.codes):
                raise TableError("limit %s: a code appears twice" % cell)
        else:
            raise TableError("unknown limit %r" % cell)
        if self.kind in ("clamp", "intElse", "intSaturate") and self.lo > self.hi:
            raise TableError("limit %s: lower bound above upper bound" % cell)

    def is_integral(self):
        return self.cell.split("(")[0] in INT_LIMITS


class Row:
    def __init__(self, cells, line):
        self.line = line
        (self.name, id_text, unit_text, self.access, self.index, limit_text,
         self.source, self.absent, self.after, self.write) = cells
        if not re.fullmatch(r"_[a-z0-9_]+", self.name):
            raise TableError("name %r is not a lower-case name beginning with '_'" % self.name)
        self.ident = self.name[1:]
        self.id = int(id_text)
        self.unit = int(unit_text)
        if self.id <= 0:
            raise TableError("%s: id must be positive" % self.name)
        if not 0 <= self.unit <= 6:
            raise TableError("%s: unit type %d outside 0 to 6" % (self.name, self.unit))
        if self.access not in ACCESS:
            raise TableError("%s: unknown access %r" % (self.name, self.access))
        if self.index not in INDEX:
            raise TableError("%s: unknown index kind %r" % (self.name, self.index))
        if self.after not in AFTER:
            raise TableError("%s: unknown after %r" % (self.name, self.after))
        self.limit = Limit(limit_text)
        uses_i = re.search(r"\bi\b", self.source + " " + self.write) is not None
        if self.index in INDEX_CHECK and not uses_i:
            raise TableError("%s: index kind %s but the source does not use i" % (self.name, self.index))
        if uses_i and self.index == "-":
            raise TableError("%s: the source uses i but the row takes no index" % self.name)
        for obj in OBJECTS:
            if self.uses(obj) and self.absent == "-":
                raise TableError("%s: the source needs %s but gives no absent value" % (self.name, obj))
        if (self.uses("tool") or self.uses("csys")) and self.index != "num":
            raise TableError("%s: tool and csys need the index kind num" % self.name)
        if self.absent not in ("-", "nan") and not re.fullmatch(r"-?\d+(\.\d+)?", self.absent):
            raise TableError("%s: absent %r is no number" % (self.name, self.absent))
        self.targets = []
        self.probe = None
        m = re.fullmatch(r"probe \(settings\.(\w+), (\w+)\)", self.source)
        if m:
            self.probe = (m[1], m[2])
        elif self.source.startswith("probe"):
            raise TableError("%s: malformed probe source" % self.name)
        if self.access != "r" and self.write == "-" and self.probe is None:
            self.targets = [t.strip() for t in self.source.split(";")]
            for t in self.targets:
                if not re.fullmatch(r"(state\.|settings\.|tool->)\w+(\[(\d+|i)\])?", t):
                    raise TableError("%s: %r cannot be written" % (self.name, t))
        elif ";" in self.source:
            raise TableError("%s: two targets only for plain writable rows" % self.name)
        if self.access == "r" and (self.write != "-" or self.after != "-"):
            raise TableError("%s: a read-only row has no write and no after" % self.name)
        if self.access == "r" and self.limit.kind not in ("none", "code", "code10"):
            raise TableError("%s: a read-only row takes no write limit" % self.name)
        if self.write != "-" and self.after != "-":
            raise TableError("%s: a write helper does its own after" % self.name)
        if self.after == "tooldirty" and not self.uses("tool"):
            raise TableError("%s: tooldirty without a tool" % self.name)
        if self.after == "live" and (self.access != "s" or len(self.targets) != 1
                                     or not self.targets[0].startswith("settings.")):
            raise TableError("%s: live only for one settings field" % self.name)

    def uses(self, word):
        return re.search(r"\b%s\b" % word, self.source + " " + self.write) is not None


def read_table(path):
    rows = []
    header_seen = False
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.rstrip("\n")
            if not text or text.startswith("#"):
                continue
            cells = text.split("\t")
            if len(cells) != len(COLUMNS):
                raise TableError("line %d: expected %d columns, found %d" % (number, len(COLUMNS), len(cells)))
            if not header_seen:
                if cells != COLUMNS:
                    raise TableError("line %d: the header must be %s" % (number, " ".join(COLUMNS)))
                header_seen = True
                continue
            try:
                rows.append(Row(cells, number))
            except (TableError, ValueError) as e:
                raise TableError("line %d: %s" % (number, e))
    names, ids = set(), set()
    for r in rows:
        if r.name in names:
            raise TableError("line %d: name %s twice" % (r.line, r.name))
        if r.id in ids:
            raise TableError("line %d: id %d twice" % (r.line, r.id))
        names.add(r.name)
        ids.add(r.id)
    if not rows:
        raise TableError("the table has no rows")
    return rows


def cpp_expression(text):
    return re.sub(r"\bi\b", "index", text)


def limit_object(r):
    lim = r.limit
    codes = "nullptr, 0"
    if lim.codes:
        codes = "codes_%s, %d" % (r.ident, len(lim.codes))
    return "{ NamedParamLimitKind::%s, %s, %s, %s, %s }" % (
        lim.kind, number_text(lim.lo), number_text(lim.hi), number_text(lim.otherwise), codes)


def absent_value(r):
    return "nan" if r.absent == "nan" else number_text(float(r.absent))


def objects_for_read(r, body):
    """Declarations of the objects the read needs, with their guards."""
    if r.uses("state"):
        body.append("ModalStateCls& state = *this;")
    if r.uses("settings"):
        body.append("if (settingsRecord == nullptr) return nan;")
        body.append("SettingsStruct& settings = *settingsRecord;")
    if r.uses("host") or r.uses("machine") or r.uses("program") or r.uses("main"):
        body.append("const HostInfoCls& host = GetHostInfo();")
    if r.uses("main"):
        body.append("const ModalStateCls& main = MainModalState (*this, host);")
    if r.uses("program"):
        body.append("LoadedProgramInfo program;")
        body.append("host.GetLoadedProgramInfo (program);")
    if r.uses("provider"):
        body.append("MachineStateProviderCls* provider = machineStateProvider;")
        body.append("if (provider == nullptr) return %s;" % absent_value(r))
    if r.uses("machine"):
        body.append("MachineStateProviderCls* machine = host.GetMachineState();")
        body.append("if (machine == nullptr) return %s;" % absent_value(r))
    if r.uses("tool") and r.source != "tool != nullptr":
        body.append("const ToolEntry* tool = toolTable.Find (index);")
        body.append("if (tool == nullptr) return %s;" % absent_value(r))
    elif r.uses("tool"):
        body.append("const ToolEntry* tool = toolTable.Find (index);")
    if r.uses("csys") and r.source != "csys != nullptr":
        body.append("const CoordSystemTableCls::Data* csys = coordSystemTable.Find (index);")
        body.append("if (csys == nullptr) return %s;" % absent_value(r))
    elif r.uses("csys"):
        body.append("const CoordSystemTableCls::Data* csys = coordSystemTable.Find (index);")


def read_case(r):
    body = []
    if r.index in INDEX_CHECK:
        body.append("if (%s) return nan;" % INDEX_CHECK[r.index])
    if r.probe is not None:
        field, tool_field = r.probe
        body.append("if (settingsRecord == nullptr) return nan;")
        body.append("SettingsStruct& settings = *settingsRecord;")
        body.append("if (settings.probeUseToolTable == 0) return static_cast<double> (settings.%s);" % field)
        body.append("const ToolEntry* tool = ProbeTool (*this);")
        body.append("return tool != nullptr ? static_cast<double> (tool->%s) : nan;" % tool_field)
        return body
    objects_for_read(r, body)
    expression = cpp_expression(r.source.split(";")[0].strip())
    if r.limit.codes:
        body.append("return limit_%s.CodeToValue (static_cast<int32_t> (%s));" % (r.ident, expression))
    elif r.after == "live":
        # The value in force is the engine's, which the host answers.
        body.append("return GetHostInfo().GetLiveSetting (%d, *settingsRecord, static_cast<double> (%s));"
                    % (r.id, expression))
    else:
        body.append("return static_cast<double> (%s);" % expression)
    return body


def write_case(r):
    body = []
    if r.access == "r":
        return ["return 0;"]
    if r.access == "s":
        body.append("if (permission == 0) return 1;")
    if r.index in INDEX_CHECK:
        body.append("if (%s) return 1;" % INDEX_CHECK[r.index])
    if r.uses("state"):
        body.append("ModalStateCls& state = *this;")
    if r.uses("settings") or r.probe is not None:
        body.append("if (settingsRecord == nullptr) return 1;")
        body.append("SettingsStruct& settings = *settingsRecord;")
    if r.uses("machine"):
        body.append("MachineStateProviderCls* machine = GetHostInfo().GetMachineState();")
        body.append("if (machine == nullptr) return 1;")
    if r.uses("tool"):
        body.append("ToolEntry* tool = toolTable.Find (index);")
        body.append("if (tool == nullptr) return 1;")
    body.append("double v = 0.0;")
    body.append("if (! limit_%s.Apply (value, v)) return 1;" % r.ident)
    if r.probe is not None:
        field, tool_field = r.probe
        body.append("if (settings.probeUseToolTable == 0)")
        body.append("{")
        body.append("    Store (settings.%s, v);" % field)
        body.append("    return 1;")
        body.append("}")
        body.append("ToolEntry* tool = ProbeTool (*this);")
        body.append("if (tool == nullptr) return 1;")
        body.append("Store (tool->%s, v);" % tool_field)
        body.append("MarkToolTableChanged (*this);")
        body.append("return 1;")
        return body
    if r.write != "-":
        body.append("return %s;" % cpp_expression(r.write))
        return body
    targets = [cpp_expression(t) for t in r.targets]
    stores = " | ".join("Store (%s, v)" % t for t in targets)
    if r.after == "recompute":
        body.append("if (%s)" % stores)
        body.append("    RecomputeProgramPosition (*this);")
    else:
        body += ["Store (%s, v);" % t for t in targets]
        if r.after == "clearname":
            body.append("toolChangeName.clear();")
        elif r.after == "tooldirty":
            body.append("MarkToolTableChanged (*this);")
        elif r.after == "live":
            body.append("GetHostInfo().SetLiveSetting (%d, *settingsRecord, static_cast<double> (%s));"
                        % (r.id, targets[0]))
    body.append("return 1;")
    return body


def emit_case(out, r, body):
    out.append("        case %d: // %s" % (r.id, r.name))
    out.append("        {")
    for b in body:
        out.append("            " + b)
    out.append("        }")


GENERATED_NOTE = "// Generated by tools/codegen/namedparams.py from NamedParams.tsv; do not edit.\n"


def ids_header(rows):
    out = [GENERATED_NOTE + "#pragma once", "", "#include <cstdint>", "", "namespace Interpreter", "{", "",
           "/** The ids of the named system parameters, by name without the leading \"_\". */",
           "enum class NamedParamId : int32_t", "{"]
    for r in rows:
        out.append("    %s = %d," % (r.ident, r.id))
    out += ["};", "", "/** Number of named system parameters. */",
            "constexpr int namedParamCount = %d;" % len(rows), "",
            "/** Largest id in use. */", "constexpr int32_t namedParamMaxId = %d;" % max(r.id for r in rows), "",
            "} // namespace Interpreter", ""]
    return "\n".join(out)


def data_source(rows):
    out = [GENERATED_NOTE + "#include \"interpreter/state/ModalStateCls.h\"",
           "",
           "#include \"settings/SettingsStruct.h\"",
           "#include \"interpreter/state/HostInfoCls.h\"",
           "#include \"interpreter/state/MachineStateProviderCls.h\"",
           "#include \"interpreter/state/NamedParamFunctions.h\"",
           "#include \"interpreter/state/NamedParamRegistry.h\"",
           "",
           "#include <limits>",
           "",
           "namespace Interpreter",
           "{",
           "",
           "using namespace NamedParamFunctions;",
           "",
           "namespace",
           "{",
           "constexpr double nan = std::numeric_limits<double>::quiet_NaN();",
           ""]
    for r in rows:
        if r.limit.codes:
            pairs = ", ".join("{ %s, %d }" % (number_text(v), c) for v, c in r.limit.codes)
            out.append("constexpr NamedParamCode codes_%s[] = { %s };" % (r.ident, pairs))
    out.append("")
    for r in rows:
        if r.limit.kind != "none" or r.access != "r":
            out.append("constexpr NamedParamLimit limit_%s %s;" % (r.ident, limit_object(r)))
    out.append("")
    out.append("constexpr NamedParamLimit noLimit { NamedParamLimitKind::none, 0.0, 0.0, 0.0, nullptr, 0 };")
    out.append("")
    out.append("const NamedParamRow rows[] =")
    out.append("{")
    for r in rows:
        lim = "limit_%s" % r.ident if (r.limit.kind != "none" or r.access != "r") else "noLimit"
        out.append("    { \"%s\", %d, %d, NamedParamAccess::%s, NamedParamIndex::%s, %s }," % (
            r.name, r.id, r.unit, ACCESS[r.access], INDEX[r.index], lim))
    out.append("};")
    out.append("} // namespace")
    out.append("")
    out.append("const NamedParamRow* NamedParamRegistry::GetRows() noexcept { return rows; }")
    out.append("int NamedParamRegistry::GetCount() noexcept { return static_cast<int> (sizeof (rows) / sizeof (rows[0])); }")
    out.append("")
    out.append("//==============================================================================")
    out.append("double ModalStateCls::ReadValue (int32_t id, int32_t index)")
    out.append("{")
    out.append("    switch (id)")
    out.append("    {")
    for r in rows:
        emit_case(out, r, read_case(r))
    out.append("        default:")
    out.append("            return nan;")
    out.append("    }")
    out.append("}")
    out.append("")
    out.append("int ModalStateCls::WriteValue (int32_t id, int32_t index, uint8_t permission, double value)")
    out.append("{")
    out.append("    switch (id)")
    out.append("    {")
    for r in rows:
        if r.access == "r":
            continue
        emit_case(out, r, write_case(r))
    out.append("        default:")
    out.append("            return 0; // read-only or unknown")
    out.append("    }")
    out.append("}")
    out.append("")
    out.append("} // namespace Interpreter")
    out.append("")
    return "\n".join(out)


def write_file(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: namedparams.py TABLE.tsv OUTPUT_DIR")
    try:
        rows = read_table(sys.argv[1])
    except (TableError, ValueError, OSError) as e:
        sys.exit("%s: %s" % (sys.argv[1], e))
    rows.sort(key=lambda r: r.id)
    os.makedirs(sys.argv[2], exist_ok=True)
    write_file(os.path.join(sys.argv[2], "NamedParamIds.h"), ids_header(rows))
    write_file(os.path.join(sys.argv[2], "NamedParamsData.cpp"), data_source(rows))


if __name__ == "__main__":
    main()
