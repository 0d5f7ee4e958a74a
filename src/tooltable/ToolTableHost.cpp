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
    table.SetModified (true);
    return saved;
}

juce::File GlobalToolTableHost::GetProfileFolder() { return MyGlobals.GetProfileFolder(); }
