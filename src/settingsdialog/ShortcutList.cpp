/*
 * Keeps an editable copy of the triggers of the commands a user may bind, and puts that copy back
 * into the command table. Build fills the rows from the table, callers edit them through Get, and
 * IsChanged and Write compare or store them. Both of these read a row through TriggersOf, so a
 * conflicting row counts as having no trigger in either place. Write saves the file before it
 * touches the table, so a failed save leaves the bindings alone.
 */
#include "settingsdialog/ShortcutList.h"

#include "commands/CommandsCls.h"
#include "commands/KeysFile.h"
#include "settingsdialog/SettingsDialogHost.h"

#include <map>

namespace
{
constexpr int firstGenerator = 120, lastGenerator = 219;
constexpr int firstUserCommand = 837, lastUserCommand = 936;

bool inRange (int id, int first, int last) { return id >= first && id <= last; }

// Stops at the first other character, so "@@File" gives 2, "@File/Generate" gives 1 and an empty
// text gives 0.
int countLeading (const juce::String& text, juce::juce_wchar c)
{
    int n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && *p == c; ++p)
        ++n;
    return n;
}
}

bool ShortcutList::IsOffered (int id, SettingsDialogHost& host)
{
    // The recent files, the languages and the tool entries are lists of
    // their own; the value and "To Value" commands take arguments.
    if (inRange (id, 8, 108) || inRange (id, 227, 260) || inRange (id, 438, 639))
        return false;
    for (int excluded : { 366, 371, 377, 646, 669, 693, 710, 757, 775, 996 })
        if (id == excluded)
            return false;
    if (inRange (id, 975, 982))
        return false;
    // Generator ids map to slots counted from zero: 120 asks the host for slot 0 and 219 for slot
    // 99.
    if (inRange (id, firstGenerator, lastGenerator))
        return host.HasUserGenerator (id - firstGenerator);
    if (inRange (id, firstUserCommand, lastUserCommand))
        return host.HasUserCommand (id - firstUserCommand);
    return id >= firstId && id <= lastId;
}

void ShortcutList::Build (CommandsCls& commands, SettingsDialogHost& host)
{
    rows.clear();
    for (int id = firstId; id <= lastId; ++id)
    {
        const auto* record = commands.GetCommand (id);
        // The null test has to stay first, since the tests after it read the record.
        if (record == nullptr || record->path.isEmpty() || record->IsHidden() || ! IsOffered (id, host))
            continue;
        ShortcutEntry e;
        e.id = id;
        e.name = record->path;
        e.displayName = record->GetDisplayName();
        e.level = countLeading (e.name, '@');
        // Counts the parts, not the slashes: "@@File" has depth 1 and "@File/Generate" depth 2.
        e.depth = juce::StringArray::fromTokens (e.name, "/", {}).size();
        e.keyCode = record->keyCode.load();
        e.mdiCode = record->GetMdiAlias();
        e.pin = record->inputFlags.load();
        // HasTrigger takes any nonzero pin for a trigger, so a -1 left here would make the row
        // look bound.
        if (e.pin == -1)
            e.pin = 0;
        rows.push_back (std::move (e));
    }
}

ShortcutEntry* ShortcutList::Get (int index) noexcept
{
    // The pointer leads into the vector, so it must not be kept across another Build.
    return juce::isPositiveAndBelow (index, (int) rows.size()) ? &rows[(size_t) index] : nullptr;
}

// One conflict flag drops all three triggers: a row with a valid key but a conflicting MDI code
// yields key 0, an empty text and pin 0.
void ShortcutList::TriggersOf (const ShortcutEntry& row, int64_t& key, juce::String& mdi, int& pin)
{
    if (row.HasConflict())
    {
        key = 0, mdi.clear(), pin = 0;
        return;
    }
    key = row.keyCode;
    mdi = row.mdiCode;
    pin = row.pin == -1 ? 0 : row.pin;
}

bool ShortcutList::IsChanged (CommandsCls& commands) const
{
    for (const auto& row : rows)
    {
        const auto* record = commands.GetCommand (row.id);
        if (record == nullptr)
            continue;
        int64_t key;
        juce::String mdi;
        int pin;
        TriggersOf (row, key, mdi, pin);
        // Only the row's text is raised to upper case, so "m8" typed over the alias "M8" is no
        // change.
        if (key != record->keyCode.load() || mdi.toUpperCase() != record->GetMdiAlias() || pin != record->inputFlags.load())
            return true;
    }
    return false;
}

bool ShortcutList::Write (CommandsCls& commands, const juce::File& keysFile, juce::String& error) const
{
    if (keysFile == juce::File())
    {
        error = "no profile folder";
        return false;
    }

    std::map<int, const ShortcutEntry*> listed;
    for (const auto& row : rows)
        listed[row.id] = &row;

    // Every command of the table: the listed ones with the page's triggers,
    // the others with the triggers they have now.
    std::vector<KeysFile::Line> lines;
    for (int id = 1; id < commands.GetCommandCount(); ++id)
    {
        const auto* record = commands.GetCommand (id);
        if (record == nullptr || ! record->IsCommand())
            continue;
        // Starts from the triggers in force; a command without a row goes into the file with
        // exactly these.
        KeysFile::Line line { record->path, record->keyCode.load(), record->GetMdiAlias(), record->inputFlags.load() };
        if (const auto it = listed.find (id); it != listed.end())
        {
            int pin = 0;
            TriggersOf (*it->second, line.key, line.alias, pin);
            line.flags = pin;
        }
        lines.push_back (std::move (line));
    }

    // Must come before the first SetBinding: returning here leaves the table untouched.
    if (! KeysFile::Write (keysFile, lines, error))
        return false;

    for (const auto& [id, row] : listed)
    {
        auto* record = commands.GetCommand (id);
        if (record == nullptr)
            continue;
        int64_t key;
        juce::String mdi;
        int pin;
        TriggersOf (*row, key, mdi, pin);
        record->SetBinding (key, mdi, pin);
        commands.RefreshCommandTexts (record);
    }
    // The key lookup follows the table at once, also when no setting changed.
    commands.RebuildCommandMaps();
    return true;
}

juce::String ShortcutList::PinText (int code)
{
    // The low byte is the number and the remaining bits select the group: 0x2002 splits into 2 and
    // 0x2000 and gives "Jog 2+S".
    const int n = code & 0xff;
    const int group = code & ~0xff;
    struct Group { int bits; const char* prefix; const char* suffix; int count; };
    static constexpr Group groups[] = {
        { 0x100, "Input ", "", 8 },      { 0x200, "ExtIn1 ", "", 32 },  { 0x400, "ExtIn2 ", "", 32 },
        { 0x1000, "Jog ", "", 8 },       { 0x2000, "Jog ", "+S", 8 },   { 0x4000, "Jog ", "+A1", 8 },
        { 0x8000, "Jog ", "+A2", 8 },
    };
    // The group must match exactly and the number must lie in its range, so 0, 0x109 (input 9 of
    // 8) and mixed group bits such as 0x301 all give an empty text.
    for (const auto& g : groups)
        if (group == g.bits && n >= 1 && n <= g.count)
            return g.prefix + juce::String (n) + g.suffix;
    return {};
}
