// The generated command rows against the table file they come from, row by
// row, and the named identities against their paths.
#include "commands/CommandID.h"
#include "commands/CommandTableRows.h"
#include "text/KeyCodes.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include "support/TestPaths.h"

namespace
{

/** One row of CommandTable.tsv, its cells as written. */
struct FileRow
{
    // Counted from 1 as in an editor, with comment and blank lines included, so a failure message
    // points at the right line of the table file.
    int line = 0;
    // Both ends are inclusive, and equal for a row that describes a single command.
    int first = 0, last = 0;
    juce::StringArray cells;
};

// Skips blank lines and lines starting with "#", drops the first line that remains as the header
// and returns the rest in file order. A file that cannot be read gives an empty list, which the
// row count check in the first test then reports.
std::vector<FileRow> readTableFile()
{
    const juce::File file (juce::String (CORVANTIX_SOURCE_DIR) + "/src/commands/CommandTable.tsv");
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    std::vector<FileRow> rows;
    bool header = true;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].startsWith ("#") || lines[i].trim().isEmpty())
            continue;
        if (header)
        {
            header = false;
            continue;
        }
        FileRow r;
        r.line = i + 1;
        // Splits at tabs only. The empty set of quote characters keeps quotes in a cell as
        // ordinary text.
        r.cells.addTokens (lines[i], "\t", "");
        // A cell "9-108" gives first 9 and last 108; a cell "4" gives 4 for both.
        r.first = r.cells[0].upToFirstOccurrenceOf ("-", false, false).getIntValue();
        r.last = r.cells[0].containsChar ('-') ? r.cells[0].fromFirstOccurrenceOf ("-", false, false).getIntValue() : r.first;
        rows.push_back (r);
    }
    return rows;
}

/** The framework's Linux key codes, written down independently of the
    constants the table uses. */
int64_t expectedKey (const juce::String& name, const juce::String& modifiers)
{
    static const std::map<juce::String, int64_t> named {
        { "F1", 0x100000BE }, { "F10", 0x100000C7 }, { "End", 0x10000057 }, { "PageDown", 0x10000056 },
        { "Home", 0x10000050 }, { "PageUp", 0x10000055 }, { "Up", 0x10000052 }, { "Down", 0x10000054 },
        { "Left", 0x10000051 }, { "Right", 0x10000053 }, { "Tab", 9 }, { "Escape", 27 }, { "Backspace", 8 } };
    int64_t key = 0;
    if (name == "-")
        return 0;
    // The named keys are looked up first, so F1 and F10 come from the map. Other function keys are
    // counted up from F1: F5 is 0x100000BE + 5 - 1 = 0x100000C2. The length check leaves a plain
    // "F" to the last branch, which takes the character code.
    if (named.count (name) != 0)
        key = named.at (name);
    else if (name.startsWith ("F") && name.length() > 1)
        key = 0x100000BE + name.substring (1).getIntValue() - 1;
    else
        key = name[0];
    // The modifiers sit above the low 32 bits that hold the key, so Ctrl with "f" (102) becomes (2
    // << 32) + 102. Any modifier text other than these two counts as none.
    const int64_t mods = modifiers == "Ctrl" ? 2 : modifiers == "Shift+Ctrl" ? 3 : 0;
    return (mods << 32) + key;
}

// Translates the short spellings of a check cell into rule names. A null result means that the
// cell spells out the rule name itself.
const char* checkName (const juce::String& cell)
{
    if (cell == "-")
        return "keep";
    if (cell == "true")
        return "constantTrue";
    if (cell == "false")
        return "constantFalse";
    if (cell.startsWith ("s:"))
        return "setting";
    return nullptr;
}

// Compares a check rule and its argument with a cell. Short spellings are resolved through
// checkName, and for "s:" cells the text after the prefix must also equal the condition the
// argument stands for. Other cells hold a rule name, optionally with "=" and a number; without "="
// the argument is not compared.
void expectCheck (CheckRule rule, int arg, const juce::String& cell, const juce::String& where)
{
    if (const char* fixed = checkName (cell))
    {
        EXPECT_STREQ (CommandTable::ToName (rule), fixed) << where;
        if (cell.startsWith ("s:"))
        {
            EXPECT_EQ (juce::String (CommandTable::SettingConditionText (arg)), cell.substring (2)) << where;
        }
        return;
    }
    EXPECT_EQ (juce::String (CommandTable::ToName (rule)), cell.upToFirstOccurrenceOf ("=", false, false)) << where;
    if (cell.containsChar ('='))
    {
        EXPECT_EQ (arg, cell.fromFirstOccurrenceOf ("=", false, false).getIntValue()) << where;
    }
}

} // namespace

TEST (CommandTableData, EveryRowMatchesTheTableFile)
{
    const auto fileRows = readTableFile();
    // A lower bound that stops the test when the file was not found or hardly read, where the loop
    // would otherwise check little or nothing.
    ASSERT_GT (fileRows.size(), 400u);

    std::set<int> covered;
    for (const auto& f : fileRows)
    {
        // An assertion, not an expectation, because every comparison below picks its cell by
        // column number and would be meaningless in a row with missing or extra cells.
        ASSERT_EQ (f.cells.size(), 13) << "line " << f.line;
        for (int id = f.first; id <= f.last; ++id)
        {
            covered.insert (id);
            const auto& row = CommandTable::GetRow (id);
            const auto where = "line " + juce::String (f.line) + ", id " + juce::String (id);
            // Position within the range, starting at 1. For the range 9 to 108, id 11 gives 3, and
            // "{n}" in the path becomes 3.
            const int n = id - f.first + 1;
            const bool family = f.cells[3] != "-";

            EXPECT_EQ (row.id, id) << where;
            EXPECT_EQ (juce::String::fromUTF8 (row.path), f.cells[1].replace ("{n}", juce::String (n))) << where;
            EXPECT_EQ (row.parentId, f.cells[2].getIntValue()) << where;
            EXPECT_STREQ (CommandTable::ToName (row.family), family ? f.cells[3].toRawUTF8() : "none") << where;
            EXPECT_EQ (row.familyNumber, family ? n : 0) << where;
            EXPECT_STREQ (CommandTable::ToName (row.dispatch), f.cells[4].toRawUTF8()) << where;
            EXPECT_EQ (row.takesArgs, f.cells[5] == "yes") << where;
            EXPECT_STREQ (CommandTable::ToName (row.enable), f.cells[6].toRawUTF8()) << where;
            expectCheck (row.checked, row.checkedArg, f.cells[7], where);
            expectCheck (row.initial, row.initialArg, f.cells[8], where);
            // Looks for the word inside the cell, so one cell can name both flags.
            EXPECT_EQ ((row.flags & CommandTable::flagSafety) != 0, f.cells[9].contains ("safety")) << where;
            EXPECT_EQ ((row.flags & CommandTable::flagDirect) != 0, f.cells[9].contains ("direct")) << where;
            EXPECT_EQ (row.defaultKey, expectedKey (f.cells[10], f.cells[11])) << where;
            EXPECT_EQ (row.defaultInputFlags, f.cells[12] == "-" ? 0 : f.cells[12].getHexValue32()) << where;
            // Either a key or input flags are enough for a default binding; both cells must be "-"
            // for there to be none.
            EXPECT_EQ (row.hasDefaultBinding, f.cells[10] != "-" || f.cells[12] != "-") << where;
        }
    }

    // Every slot the file leaves out is no command.
    for (int id = 0; id < CommandTable::slotCount; ++id)
    {
        if (covered.count (id) != 0)
            continue;
        const auto& row = CommandTable::GetRow (id);
        EXPECT_EQ (row.id, id);
        // Gaps up to the last command carry one placeholder path and the slots after it another.
        EXPECT_STREQ (row.path, id > CommandTable::lastCommand ? "/Not Implemented" : "/Unknown") << id;
        EXPECT_EQ (row.parentId, 0);
        EXPECT_EQ (row.dispatch, CommandDispatch::none);
        EXPECT_EQ (row.enable, EnableRule::keep);
        EXPECT_FALSE (row.hasDefaultBinding);
    }
}

TEST (CommandTableData, NamedIdentitiesNameTheirCommands)
{
    // The stored paths are compared as they are, including leading "/" and "@" marks. The last
    // output is first plus count minus one, 403 + 32 - 1 = 434, so a wrong count shows up as a
    // wrong path.
    const std::pair<CommandID, const char*> named[] = {
        { CommandIds::recentFiles, "File/Recent Files" },
        { CommandIds::firstRecentFile, "/File/Recent Files/Recent 1" },
        { CommandIds::emergencyStop, "Machine/Emergency Stop" },
        { CommandIds::start, "Machine/Start" },
        { CommandIds::stop, "Machine/Stop" },
        { CommandIds::pause, "Machine/Pause" },
        { CommandIds::mist, "Machine/Mist" },
        { CommandIds::flood, "Machine/Flood" },
        { CommandIds::spindle, "Machine/Spindle" },
        { CommandIds::fileClose, "File/Close" },
        { CommandIds::fileOpenDialog, "File/Open ..." },
        { CommandIds::fileOpenFile, "File/Open File" },
        { CommandIds::fileOpenCode, "File/Open Code" },
        { CommandIds::fileExit, "File/Exit" },
        { CommandIds::startFile, "Machine/Start File" },
        { CommandIds::startCode, "Machine/Start Code" },
        { CommandIds::lastRunControl, "Machine/Start Option/Start Loop ..." },
        { CommandIds::output, "@Machine/Output" },
        { CommandIds::firstOutput, "Machine/Outputs/Output 1" },
        { CommandIds::firstOutput + CommandIds::outputCount - 1, "Machine/Outputs/Output 32" },
        { CommandIds::outputPwm, "@Machine/Output PWM" },
        { CommandIds::firstJog, "Jog/Jog Axis X-" },
        { CommandIds::lastJog, "Jog/Jog Axis U+V+ Step" },
    };
    for (const auto& [id, path] : named)
        EXPECT_STREQ (CommandTable::GetRow (id).path, path) << id;
}

TEST (CommandTableData, SafetyCommandsAreExactlyEmergencyStopStopAndPause)
{
    std::set<int> safety, direct;
    for (int id = 0; id < CommandTable::slotCount; ++id)
    {
        const auto flags = CommandTable::GetRow (id).flags;
        if ((flags & CommandTable::flagSafety) != 0)
            safety.insert (id);
        if ((flags & CommandTable::flagDirect) != 0)
            direct.insert (id);
    }
    // Comparing whole sets catches an extra flagged command as well as a missing one. The one
    // direct command is also a safety command.
    EXPECT_EQ (safety, (std::set<int> { CommandIds::emergencyStop, CommandIds::stop, CommandIds::pause }));
    EXPECT_EQ (direct, (std::set<int> { CommandIds::emergencyStop }));
}
