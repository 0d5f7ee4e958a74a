/*
 * Holds the history entries in a vector, front first, and writes them to a property set and back.
 * Add inserts at the front and drops entries from the end beyond maxEntries, while the Append
 * calls add at the back, so Load rebuilds the saved order by reading the keys upwards from 0.
 * GetEntry does the range check that GetText, Remove and SwapWithNext rely on.
 */
#include "windows/mdi/MdiHistory.h"

bool MdiHistory::Add (const juce::String& text, int command, int compared)
{
    // Only the text is compared, not the command. Past the end GetText gives an empty string, so
    // an empty text is refused when compared exceeds the entry count.
    for (int i = 0; i < compared; ++i)
        if (GetText (i) == text)
            return false;
    entries.insert (entries.begin(), Entry { text, command });
    while ((int) entries.size() > maxEntries)
        entries.pop_back();
    return true;
}

juce::String MdiHistory::GetText (int index) const
{
    const auto* e = GetEntry (index);
    return e != nullptr ? e->text : juce::String();
}

// The pointer goes into the vector: adding or removing entries can invalidate it, so copy the
// entry first.
const MdiHistory::Entry* MdiHistory::GetEntry (int index) const
{
    return index >= 0 && index < (int) entries.size() ? &entries[(size_t) index] : nullptr;
}

bool MdiHistory::Remove (int index)
{
    if (GetEntry (index) == nullptr)
        return false;
    entries.erase (entries.begin() + index);
    return true;
}

bool MdiHistory::SwapWithNext (int index)
{
    if (GetEntry (index) == nullptr || GetEntry (index + 1) == nullptr)
        return false;
    std::swap (entries[(size_t) index], entries[(size_t) index + 1]);
    return true;
}

bool MdiHistory::AppendText (const juce::String& text)
{
    return AppendEntry ({ text, 0 });
}

bool MdiHistory::AppendEntry (const Entry& entry)
{
    // Only the last entry is compared; the same text further up does not stop the append.
    if (! entries.empty() && entries.back().text == entry.text)
        return false;
    entries.push_back (entry);
    return true;
}

juce::String MdiHistory::StoredValue (const Entry& entry)
{
    if (entry.command != 0 && entry.text.startsWith ("//"))
        return entry.text + "|" + juce::String (entry.command);
    return entry.text;
}

void MdiHistory::Save (juce::PropertySet& store) const
{
    // Keys of a longer earlier save stay in the store, but the count stops Load before them.
    store.setValue (countKey, (int) entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        store.setValue (entryKey + juce::String ((int) i), StoredValue (entries[i]));
}

void MdiHistory::Load (const juce::PropertySet& store, const CommandNameLookup& lookup)
{
    entries.clear();
    // Never more than were saved: a damaged count cannot make the load run long.
    const int count = juce::jmin (store.getIntValue (countKey, 0), maxEntries);
    for (int i = 0; i < count; ++i)
    {
        const auto value = store.getValue (entryKey + juce::String (i));
        if (value.isEmpty())
            continue;
        if (! value.startsWith ("//"))
        {
            AppendText (value);
            continue;
        }
        juce::StringArray tokens;
        tokens.addTokens (value, "|", "\"");
        if (tokens.size() != 2)
            continue;
        const auto name = tokens[0].trimCharactersAtStart ("/");
        const int command = tokens[1].getIntValue();
        juce::String displayName;
        // A command number is accepted only if it still belongs to the saved name: "//Home|12"
        // loads when lookup gives "Home" for 12, and is dropped otherwise.
        if (command != 0 && lookup && lookup (command, displayName) && displayName == name)
            AppendEntry ({ tokens[0], command });
    }
}
