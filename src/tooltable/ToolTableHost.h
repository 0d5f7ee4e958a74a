#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class ToolTableCls;

/** What the tool table dialog needs of the program: the machine's tool table
    to read at the start and to write on OK, and whether it may be written
    now. GlobalToolTableHost is the program's; tests give their own. */
class ToolTableHost
{
public:
    virtual ~ToolTableHost() = default;

    /** The machine's tool table. */
    virtual ToolTableCls& GetToolTable() = 0;
    /** False, with the reason, while the table must not change (a program runs). */
    virtual bool CanStore (juce::String& reason) = 0;
    /** The table was stored: save its file and let the rest of the program see it. */
    virtual bool Stored() = 0;
    /** Where Import and Export start the first time. */
    virtual juce::File GetProfileFolder() = 0;
    /** Asks the operator for the file to import (save false) or to export
        to, starting at start; the chosen path, empty when cancelled. None
        here. */
    virtual juce::String ChooseFile (bool save, const juce::File& start);
};

/** The program's tool table: the loaded program's, saved to the profile's
    "ToolTable.txt"; refused while the motion engine is not idle. Its files
    are chosen with the program's file chooser, which the application gives. */
class GlobalToolTableHost : public ToolTableHost
{
public:
    ToolTableCls& GetToolTable() override;
    bool CanStore (juce::String& reason) override;
    bool Stored() override;
    juce::File GetProfileFolder() override;
    juce::String ChooseFile (bool save, const juce::File& start) override;

    std::function<juce::String (bool save, const juce::File& start)> chooser;
};
