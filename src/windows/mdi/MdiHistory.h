#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The MDI line's history: the texts that ran from the line and the menu
    commands the operator ran, newest first, at most 50.

    An entry is a text and a command id: 0 for a text that ran from the line
    (G-code, an "=" expression), the CommandID for a "/" command text and for
    a command entry ("//" and the command's display name). Adding compares
    the new text only with the newest few entries (the setting
    "uiGCodeMDIHistoryCnt"), so an older equal text may stay further down.

    The history lives in the settings store between runs: "mdiHistoryCount"
    and "mdiHistory0", "mdiHistory1" ... newest first, a command entry with
    "|" and its CommandID appended. The store reaches the disc with the
    settings file, which is written to a temporary file and renamed. Plain
    data, message thread only. */
class MdiHistory
{
public:
    struct Entry
    {
        juce::String text;
        int command = 0;

        bool operator== (const Entry& other) const { return text == other.text && command == other.command; }
    };

    static constexpr int maxEntries = 50;
    static constexpr const char* countKey = "mdiHistoryCount";
    static constexpr const char* entryKey = "mdiHistory";

    /** The display name of a command, or none when the table has no such command. */
    using CommandNameLookup = std::function<bool (int commandId, juce::String& displayName)>;

    /** Puts the text at the front unless one of the newest compared entries
        equals it exactly; then drops the oldest beyond 50. True when added. */
    bool Add (const juce::String& text, int command, int compared);

    int GetCount() const noexcept { return (int) entries.size(); }
    /** The entry's text; empty out of range. */
    juce::String GetText (int index) const;
    /** The entry, or null out of range. */
    const Entry* GetEntry (int index) const;
    bool Remove (int index);
    /** Swaps the entries at index and index + 1; false when either is missing. */
    bool SwapWithNext (int index);
    /** Appends a text entry (command 0) unless it equals the last entry's text. */
    bool AppendText (const juce::String& text);
    /** Appends the entry unless its text equals the last entry's text. */
    bool AppendEntry (const Entry& entry);
    void Clear() { entries.clear(); }

    /** Writes the count and every entry; keys of higher indices stay in the store. */
    void Save (juce::PropertySet& store) const;
    /** Replaces the entries by those of the store. A command entry is kept
        only when its CommandID still names a command of that display name. */
    void Load (const juce::PropertySet& store, const CommandNameLookup& lookup);

    /** The value stored for an entry. */
    static juce::String StoredValue (const Entry& entry);

private:
    std::vector<Entry> entries;
};
