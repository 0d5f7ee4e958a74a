/*
 * Ties the tool table dialog to the program's global state: CanStore guards the table while the
 * engine or loader may use it, and Stored follows a change to write the file and flag the table.
 */
#include "tooltable/ToolTableHost.h"

#include "globals/MyGlobalsCls.h"

ToolTableCls& GlobalToolTableHost::GetToolTable() { return MyGlobals.program.modalState.toolTable; }

bool GlobalToolTableHost::CanStore (juce::String& reason)
{
    // The interpreter reads the table on the engine thread while a program runs.
    if (MyGlobals.motionEngine.IsIdle() && ! MyGlobals.program.IsLoading())
        return true;
    reason = MyGlobals.Translate ("The tool table cannot be changed while a program runs or loads.");
    return false;
}

bool GlobalToolTableHost::Stored()
{
    ToolTableCls& table = GetToolTable();
    const bool saved = table.Save();
    // Set whatever the result of the save, which only the caller learns.
    table.SetModified (true);
    return saved;
}

juce::File GlobalToolTableHost::GetProfileFolder() { return MyGlobals.GetProfileFolder(); }

juce::String ToolTableHost::ChooseFile (bool, const juce::File&) { return {}; }

juce::String GlobalToolTableHost::ChooseFile (bool save, const juce::File& start)
{
    // Without a chooser the path is empty, which callers take as cancelled.
    return chooser ? chooser (save, start) : juce::String();
}
