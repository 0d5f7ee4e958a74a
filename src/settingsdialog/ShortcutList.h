#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class CommandsCls;
class SettingsDialogHost;

/** One row of the settings dialog's shortcut list: a command of the command
    table with its three triggers as the Shortcuts page edits them. A row
    whose trigger was entered while another row already had it carries a
    conflict flag; such a row keeps no trigger on OK. */
struct ShortcutEntry
{
    int id = 0;
    juce::String name;          ///< menu path as in the command table ("@@File", "@File/Generate", ...)
    juce::String displayName;
    int level = 0;              ///< leading "@": 0 a command, 1 a submenu heading, 2 a top menu
    int depth = 0;              ///< parts of the name separated by "/"
    int64_t keyCode = 0;        ///< key code in the low 32 bits, modifier flags in the high 32 bits
    bool keyConflict = false;
    juce::String mdiCode;
    bool mdiConflict = false;
    int pin = 0;                ///< input code (0 none)
    bool pinConflict = false;

    bool HasConflict() const noexcept { return keyConflict || mdiConflict || pinConflict; }
    bool HasTrigger() const noexcept { return keyCode != 0 || mdiCode.isNotEmpty() || pin != 0; }
};

/** The dialog's private copy of the commands' triggers: built from the
    command table when the dialog opens, edited by the Shortcuts page, and
    written to "Keys.txt" and back into the command table on OK.

    Writing keeps what the page does not show: the commands the list leaves
    out (recent files, languages, tool entries, the "To Value" and override
    value commands, the hidden ones, user entries without their file) keep
    the triggers they have in the command table, in the file and in the
    table. The file is written to a temporary file and renamed; when that
    fails the old file and every trigger in force stay as they were. */
class ShortcutList
{
public:
    /** Ids of the commands the list may hold. */
    static constexpr int firstId = 1, lastId = 1053;

    /** Whether the shortcut list offers command id (the table's rules; the
        record's name is checked by Build). */
    static bool IsOffered (int id, SettingsDialogHost& host);

    /** The rows of the commands the list offers, in id order. */
    void Build (CommandsCls& commands, SettingsDialogHost& host);

    int GetCount() const noexcept { return (int) rows.size(); }
    ShortcutEntry* Get (int index) noexcept;

    /** Whether any row's triggers differ from the table's, or a row conflicts. */
    bool IsChanged (CommandsCls& commands) const;

    /** The triggers a row leaves for the file and the table: none when it conflicts. */
    static void TriggersOf (const ShortcutEntry& row, int64_t& key, juce::String& mdi, int& pin);

    /** Writes "Keys.txt" and puts the triggers into the command table. False,
        with the reason in error, when the file could not be written: the
        command table then keeps every trigger it had. */
    bool Write (CommandsCls& commands, const juce::File& keysFile, juce::String& error) const;

    /** The pin codes' texts ("Input 1", "ExtIn1 3", "Jog 2+S", ...); empty for an unknown code. */
    static juce::String PinText (int code);

private:
    std::vector<ShortcutEntry> rows;
};
