#pragma once

#include "text/CommandTableAccess.h"

#include <map>

namespace CorvantixTest
{
/** A command table of a few records, by table index (equal to the id here). */
class FakeCommandTable final : public CommandTableAccess
{
public:
    void Add (int id, const juce::String& name, const juce::String& displayText, const juce::String& publicName = {})
    {
        records[id] = Command { id, name, displayText };
        if (publicName.isNotEmpty())
            names[publicName] = id;
    }

    /** A slot of the table without a command (identity 0). */
    void AddEmptySlot (int index) { records[index] = Command {}; }

    bool GetCommandAt (int index, Command& command) const override
    {
        const auto found = records.find (index);
        if (found == records.end())
            return false;
        command = found->second;
        return true;
    }

    int FindCommandByName (const juce::String& publicName) const override
    {
        const auto found = names.find (publicName);
        return found == names.end() ? 0 : found->second;
    }

private:
    std::map<int, Command> records;
    std::map<juce::String, int> names;
};
}
