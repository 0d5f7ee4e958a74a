#!/usr/bin/env python3
"""Generates the rows of the command table from src/commands/CommandTable.tsv.

Usage: command_table.py <CommandTable.tsv> <SettingsKeys.tsv> <output folder>

Writes, inside the output folder:
  commands/CommandTableRows.h     the row record, its enumerations and the accessors
  commands/CommandTableData.cpp   all rows from 0 to the last slot, the names of the
                                  enumerations and the settings conditions

The table is checked before anything is written: ids ascending without
overlaps, families as ranges with {n} in the path, parents that exist, known
rules, families, flags, keys and modifiers, and settings conditions that name
fields of the settings record (read from SettingsKeys.tsv). Only the Python
standard library is used; files are rewritten only when their content changes.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from settings_keys import write_if_changed  # noqa: E402  (files are rewritten only when changed)

FIRST_COMMAND = 1
LAST_COMMAND = 1055
SLOT_COUNT = 1058          # rows 0 to 1057; 1056 and 1057 are never commands

COLUMNS = ["id", "path", "parent", "family", "dispatch", "args", "enable", "checked",
           "initial", "flags", "key", "modifiers", "input"]

FAMILIES = ["none", "recentFile", "generator", "language", "output", "changeTool",
            "selectTool", "userCommand"]
DISPATCH = {"none": "none", "handler": "handler", "true": "alwaysTrue", "noop": "noAction",
            "false": "alwaysFalse", "family": "family", "run": "runFamily"}
FAMILY_DISPATCH = {"output": "family", "selectTool": "family", "userCommand": "family",
                   "recentFile": "run", "generator": "run", "language": "run", "changeTool": "run"}
ENABLE_RULES = ["keep", "always", "never", "idleUI", "idleProgram", "uiReady", "uiReadyLoaded",
                "idleUIPython", "uiReadyPython", "settingsDialog", "redraw", "undo", "copyLine",
                "controllerInit", "start", "stop", "pause", "machineSetting", "machineIdle",
                "machineCommand", "hardLimits", "running", "coolant", "spindle", "selectedLine",
                "measure", "gantrySquare", "advancedController"]
# Checked rules; those in ARG_RULES take a number (RULE=N), "output" takes the
# family's running number.
CHECK_RULES = ["keep", "constantTrue", "constantFalse", "setting", "transformation", "warp",
               "axisCopy", "estop", "pauseRequested", "feedOverride", "spindleOverride",
               "pauseOverride", "motorsEnabled", "limitsEnabled", "mist", "flood",
               "spindleRunning", "spindleCW", "spindleCCW", "output", "coordSystem", "toolOffset"]
ARG_RULES = {"axisCopy": (1, 3), "coordSystem": (1, 9)}
# The machine facts a record may start from (the others need a running system).
INITIAL_RULES = {"feedOverride", "spindleOverride", "pauseOverride", "motorsEnabled", "limitsEnabled"}
FLAGS = {"safety": "CommandTable::flagSafety", "direct": "CommandTable::flagDirect"}
KEY_NAMES = {"End": "endKey", "Home": "homeKey", "PageUp": "pageUpKey", "PageDown": "pageDownKey",
             "Up": "upKey", "Down": "downKey", "Left": "leftKey", "Right": "rightKey",
             "Tab": "tabKey", "Escape": "escapeKey", "Backspace": "backspaceKey"}
MODIFIERS = {"-": "0", "Ctrl": "KeyCodes::ctrlModifier",
             "Shift+Ctrl": "(KeyCodes::shiftModifier | KeyCodes::ctrlModifier)"}
SETTING_EXPR = re.compile(r"^([A-Za-z_]\w*)(?:(>0|=0)|\|([A-Za-z_]\w*))?$")


class TableError(Exception):
    pass


class Row:
    def __init__(self, line_no, cells, settings_keys):
        if len(cells) != len(COLUMNS):
            raise TableError("line %d: expected %d columns, found %d" % (line_no, len(COLUMNS), len(cells)))
        self.line_no = line_no
        (ids, self.path, parent, self.family, dispatch, args, self.enable, checked, initial,
         flags, self.key, self.modifiers, input_flags) = cells
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", ids)
        if not m:
            raise TableError("line %d: bad id %r" % (line_no, ids))
        self.first = int(m[1])
        self.last = int(m[2]) if m[2] else self.first
        if not FIRST_COMMAND <= self.first <= self.last <= LAST_COMMAND:
            raise TableError("line %d: ids %s outside %d to %d" % (line_no, ids, FIRST_COMMAND, LAST_COMMAND))
        self.parent = int(parent)
        is_range = self.last != self.first
        if is_range != (self.family != "-"):
            raise TableError("line %d: a range needs a family and a family a range" % line_no)
        if self.family == "-":
            self.family = "none"
        if self.family not in FAMILIES:
            raise TableError("line %d: unknown family %r" % (line_no, self.family))
        if ("{n}" in self.path) != is_range:
            raise TableError("line %d: {n} belongs in the path of a family and nowhere else" % line_no)
        if not self.path or "\t" in self.path or '"' in self.path:
            raise TableError("line %d: bad path %r" % (line_no, self.path))
        if dispatch not in DISPATCH:
            raise TableError("line %d: unknown dispatch %r" % (line_no, dispatch))
        if is_range and dispatch != FAMILY_DISPATCH[self.family]:
            raise TableError("line %d: family %s needs dispatch %s" % (line_no, self.family, FAMILY_DISPATCH[self.family]))
        if not is_range and dispatch in ("family", "run"):
            raise TableError("line %d: dispatch %s only for families" % (line_no, dispatch))
        self.dispatch = DISPATCH[dispatch]
        if args not in ("yes", "no"):
            raise TableError("line %d: args must be yes or no" % line_no)
        self.args = args == "yes"
        if self.enable not in ENABLE_RULES:
            raise TableError("line %d: unknown enable rule %r" % (line_no, self.enable))
        self.checked = parse_check(line_no, checked, settings_keys, is_range, False)
        self.initial = parse_check(line_no, initial, settings_keys, is_range, True)
        self.flags = [] if flags == "-" else flags.split(",")
        for f in self.flags:
            if f not in FLAGS:
                raise TableError("line %d: unknown flag %r" % (line_no, f))
        if "direct" in self.flags and "safety" not in self.flags:
            raise TableError("line %d: a direct command must also be a safety command" % line_no)
        if "direct" in self.flags and self.enable != "controllerInit":
            # A direct execution cannot read the UI's state from another thread.
            raise TableError("line %d: a direct command needs the enable rule controllerInit" % line_no)
        if self.key != "-" and self.key not in KEY_NAMES and not re.fullmatch(r"F([1-9]|10)|[!-~]", self.key):
            raise TableError("line %d: unknown key %r" % (line_no, self.key))
        if self.modifiers not in MODIFIERS:
            raise TableError("line %d: unknown modifiers %r" % (line_no, self.modifiers))
        if self.key == "-" and self.modifiers != "-":
            raise TableError("line %d: modifiers without a key" % line_no)
        if input_flags != "-" and not re.fullmatch(r"[0-9A-Fa-f]{1,8}", input_flags):
            raise TableError("line %d: input flags %r are no hexadecimal number" % (line_no, input_flags))
        self.input = 0 if input_flags == "-" else int(input_flags, 16)
        if is_range and (self.key != "-" or self.input):
            raise TableError("line %d: a family has no default binding" % line_no)

    def path_of(self, command_id):
        return self.path.replace("{n}", str(command_id - self.first + 1))

    def key_expr(self):
        if self.key == "-":
            return "0"
        if self.key in KEY_NAMES:
            code = "KeyCodes::" + KEY_NAMES[self.key]
        elif len(self.key) == 1:
            code = str(ord(self.key))
        else:
            code = "KeyCodes::FunctionKey (%s)" % self.key[1:]
        return "KeyCodes::MakeShortcut (%s, %s)" % (code, MODIFIERS[self.modifiers])


def parse_check(line_no, cell, settings_keys, is_range, initial):
    """A checked or initial cell as (rule, argument, settings expression or None)."""
    if cell == "-":
        return ("keep", 0, None)
    if cell in ("true", "false"):
        if not initial:
            raise TableError("line %d: true and false only as initial states" % line_no)
        return ("constantTrue" if cell == "true" else "constantFalse", 0, None)
    if cell.startswith("s:"):
        m = SETTING_EXPR.match(cell[2:])
        if not m:
            raise TableError("line %d: bad settings condition %r" % (line_no, cell))
        for key in (m[1], m[3]):
            if key and key not in settings_keys:
                raise TableError("line %d: %r is no field of the settings record" % (line_no, key))
        return ("setting", 0, cell[2:])
    name, _, arg = cell.partition("=")
    if name not in CHECK_RULES or name in ("keep", "setting", "constantTrue", "constantFalse"):
        raise TableError("line %d: unknown checked rule %r" % (line_no, cell))
    if initial and name not in INITIAL_RULES:
        raise TableError("line %d: %r cannot give an initial state" % (line_no, cell))
    if name in ARG_RULES:
        lo, hi = ARG_RULES[name]
        if not arg.isdigit() or not lo <= int(arg) <= hi:
            raise TableError("line %d: %s needs a number from %d to %d" % (line_no, name, lo, hi))
        return (name, int(arg), None)
    if arg:
        raise TableError("line %d: %s takes no number" % (line_no, name))
    if name == "output" and not is_range:
        raise TableError("line %d: output belongs to the output family" % line_no)
    return (name, 0, None)


def read_settings_keys(path):
    keys = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) > 6 and "nofield" in cells[6].split(","):
                continue
            keys.add(cells[0])
    return keys


def read_table(path, settings_keys):
    rows = []
    header_seen = False
    with open(path, encoding="utf-8") as f:
        for line_no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            cells = line.split("\t")
            if not header_seen:
                if cells != COLUMNS:
                    raise TableError("line %d: the first row must name the columns %s" % (line_no, " ".join(COLUMNS)))
                header_seen = True
                continue
            row = Row(line_no, cells, settings_keys)
            if rows and row.first <= rows[-1].last:
                raise TableError("line %d: ids must ascend without overlapping" % line_no)
            rows.append(row)
    by_id = {}
    for r in rows:
        for i in range(r.first, r.last + 1):
            by_id[i] = r
    for r in rows:
        if r.parent and r.parent not in by_id:
            raise TableError("line %d: parent %d has no row" % (r.line_no, r.parent))
    return rows, by_id


# ---------------------------------------------------------------- C++ text

HEADER = """// Generated by tools/codegen/command_table.py from src/commands/CommandTable.tsv.
// Do not edit: change the table and rebuild.
"""


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def gen_header():
    out = [HEADER, "#pragma once", "", "#include <cstdint>", "", "struct SettingsStruct;", ""]

    def enum(name, doc, values):
        out.append("/** %s */" % doc)
        out.append("enum class %s : uint8_t" % name)
        out.append("{")
        out.extend("    %s%s" % (v, "," if i + 1 < len(values) else "") for i, v in enumerate(values))
        out.append("};")
        out.append("")

    enum("CommandFamily", "The numbered family a command belongs to.", FAMILIES)
    enum("CommandDispatch", "What an execution of the command does (CommandsCls::ExecuteCommand).",
         list(dict.fromkeys(DISPATCH.values())))
    enum("EnableRule", "How CommandsCls::UpdateCommandStates recomputes the enabled flag.", ENABLE_RULES)
    enum("CheckRule", "How the checked flag is recomputed, or where a record's first checked state comes from.",
         CHECK_RULES)
    out += [
        "/** One row of the command table, as the table file gives it; a family's",
        "    rows are expanded, one per id. */",
        "struct CommandRow",
        "{",
        "    int16_t id;                 ///< the CommandID; 0 in slot 0",
        "    int16_t parentId;           ///< group of the command; 0 = top level",
        "    const char* path;           ///< menu path (UTF-8)",
        "    CommandFamily family;",
        "    int16_t familyNumber;       ///< running number n of a family member, from 1; else 0",
        "    CommandDispatch dispatch;",
        "    bool takesArgs;             ///< the handler receives the argument record",
        "    EnableRule enable;",
        "    CheckRule checked;",
        "    int16_t checkedArg;         ///< the rule's number, or the settings condition's index",
        "    CheckRule initial;",
        "    int16_t initialArg;",
        "    uint8_t flags;              ///< CommandTable::flagSafety, flagDirect",
        "    bool hasDefaultBinding;     ///< the built-in Keys.txt has a binding for the command",
        "    int64_t defaultKey;         ///< key code in the low 32 bits, modifiers in the high 32 bits",
        "    int32_t defaultInputFlags;",
        "};",
        "",
        "namespace CommandTable",
        "{",
        "    constexpr int firstCommand = %d;" % FIRST_COMMAND,
        "    constexpr int lastCommand = %d;" % LAST_COMMAND,
        "    /** Rows 0 to slotCount - 1 exist; only firstCommand to lastCommand can be commands. */",
        "    constexpr int slotCount = %d;" % SLOT_COUNT,
        "",
        "    /** Never refused because the UI is locked or busy, a dialog is open, a",
        "        jog runs or a worker is busy. */",
        "    constexpr uint8_t flagSafety = 1;",
        "    /** An asynchronous execution runs the any-thread handler on the calling thread. */",
        "    constexpr uint8_t flagDirect = 2;",
        "",
        "    /** The row of slot id; id must lie in 0 to slotCount - 1. */",
        "    const CommandRow& GetRow (int id) noexcept;",
        "",
        "    /** Evaluates settings condition index (a row's checkedArg or initialArg",
        "        when its rule is CheckRule::setting); false for an unknown index. */",
        "    bool SettingCondition (int index, const SettingsStruct& settings) noexcept;",
        "    /** The condition as the table file writes it after \"s:\"; empty for an unknown index. */",
        "    const char* SettingConditionText (int index) noexcept;",
        "",
        "    /** The names the table file uses (for messages and the table test). */",
        "    const char* ToName (CommandFamily value) noexcept;",
        "    const char* ToName (CommandDispatch value) noexcept;",
        "    const char* ToName (EnableRule value) noexcept;",
        "    const char* ToName (CheckRule value) noexcept;",
        "}",
        ""]
    return "\n".join(out)


def gen_cpp(rows, by_id):
    conditions = []
    for r in rows:
        for _, _, expr in (r.checked, r.initial):
            if expr is not None and expr not in conditions:
                conditions.append(expr)

    def check_cells(check):
        rule, arg, expr = check
        return "CheckRule::%s, %d" % (rule, conditions.index(expr) if expr is not None else arg)

    out = [HEADER, '#include "commands/CommandTableRows.h"', "",
           '#include "settings/SettingsStruct.h"', '#include "text/KeyCodes.h"', "",
           "namespace CommandTable", "{", "namespace", "{",
           "const CommandRow rows[slotCount] =", "{"]
    for i in range(SLOT_COUNT):
        r = by_id.get(i)
        if r is None:
            path = "/Not Implemented" if i > LAST_COMMAND else "/Unknown"
            out.append("    { %d, 0, %s, CommandFamily::none, 0, CommandDispatch::none, false, EnableRule::keep, "
                       "CheckRule::keep, 0, CheckRule::keep, 0, 0, false, 0, 0 }," % (i, c_string(path)))
            continue
        n = i - r.first + 1 if r.family != "none" else 0
        flags = " | ".join(FLAGS[f] for f in r.flags) or "0"
        has_default = r.key != "-" or r.input != 0
        out.append("    { %d, %d, %s, CommandFamily::%s, %d, CommandDispatch::%s, %s, EnableRule::%s, %s, %s, %s, %s, %s, 0x%x },"
                   % (i, r.parent, c_string(r.path_of(i)), r.family, n, r.dispatch,
                      "true" if r.args else "false", r.enable, check_cells(r.checked),
                      check_cells(r.initial), flags, "true" if has_default else "false",
                      r.key_expr(), r.input))
    out += ["};", "", "const char* const conditionTexts[] =", "{"]
    out += ["    %s," % c_string(c) for c in conditions] or ['    ""']
    out += ["};", "", "template <typename Enum, int N>",
            "const char* nameOf (Enum value, const char* const (&names)[N]) noexcept",
            "{",
            "    const auto i = (int) value;",
            "    return i >= 0 && i < N ? names[i] : \"\";",
            "}", "} // namespace", "",
            "const CommandRow& GetRow (int id) noexcept", "{", "    return rows[id];", "}", "",
            "bool SettingCondition (int index, const SettingsStruct& s) noexcept", "{",
            "    switch (index)", "    {"]
    for idx, c in enumerate(conditions):
        m = SETTING_EXPR.match(c)
        if m[2] == ">0":
            expr = "s.%s > 0" % m[1]
        elif m[2] == "=0":
            expr = "s.%s == 0" % m[1]
        elif m[3]:
            expr = "s.%s != 0 || s.%s != 0" % (m[1], m[3])
        else:
            expr = "s.%s != 0" % m[1]
        out.append("        case %d: return %s;" % (idx, expr))
    out += ["        default: return false;", "    }", "}", "",
            "const char* SettingConditionText (int index) noexcept", "{",
            "    const int count = (int) (sizeof (conditionTexts) / sizeof (conditionTexts[0]));",
            "    return index >= 0 && index < count ? conditionTexts[index] : \"\";", "}", ""]

    def names(enum, values):
        out.append("const char* ToName (%s value) noexcept" % enum)
        out.append("{")
        out.append("    static const char* const names[] = { %s };" % ", ".join(c_string(v) for v in values))
        out.append("    return nameOf (value, names);")
        out.append("}")
        out.append("")

    reverse_dispatch = {v: k for k, v in DISPATCH.items()}
    names("CommandFamily", FAMILIES)
    names("CommandDispatch", [reverse_dispatch[v] for v in dict.fromkeys(DISPATCH.values())])
    names("EnableRule", ENABLE_RULES)
    names("CheckRule", CHECK_RULES)
    out.append("} // namespace CommandTable")
    out.append("")
    return "\n".join(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        rows, by_id = read_table(argv[1], read_settings_keys(argv[2]))
        header = gen_header()
        cpp = gen_cpp(rows, by_id)
    except TableError as e:
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    out = os.path.join(argv[3], "commands")
    write_if_changed(os.path.join(out, "CommandTableRows.h"), header)
    write_if_changed(os.path.join(out, "CommandTableData.cpp"), cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
