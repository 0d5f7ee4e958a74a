#pragma once

#include <juce_core/juce_core.h>

/** What the text services need of the command table, which lives in a layer
    above them: the command records by table index for the menu section of the
    language template, and the name index for the "cmd" lines of the toolbar
    button files. The command table implements it; tests give a small table.

    Both operations may be called from the thread that loads a button file or
    writes the template while the table exists. */
class CommandTableAccess
{
public:
    /** One record of the table as the template writer reads it. */
    struct Command
    {
        int id = 0;                 ///< the CommandID; below 1 for an empty slot
        juce::String name;          ///< menu path, "@" for menu heads, "/" for hidden commands
        juce::String displayText;   ///< the caption the menus show now
    };

    virtual ~CommandTableAccess() = default;

    /** The record at table index; false when the table has none there. */
    virtual bool GetCommandAt (int index, Command& command) const = 0;

    /** The CommandID registered under exactly that public name (letter case
        counts), or 0 when there is none. */
    virtual int FindCommandByName (const juce::String& publicName) const = 0;
};
