/*
 * Forwards what the end of a load or import needs to the global object, the command table and the
 * machine state, all held by reference, so they must outlive this host. The listing is the
 * exception: it is reached through a function that may be empty, and a program change then does
 * nothing.
 */
#include "commands/GlobalLoadEndHost.h"
#include "core/TextEncoding.h"

#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"

GlobalLoadEndHost::GlobalLoadEndHost (MyGlobalsCls& g, CommandsCls& c, CommandStateSource& m)
    : globals (g), commands (c), machine (m)
{
}

Interpreter::ProgramCls* GlobalLoadEndHost::GetProgram() { return &globals.program; }

Interpreter::InterpreterPosCls* GlobalLoadEndHost::GetToolpathSink()
{
    // Taken now, before the load starts: the look of one toolpath never changes halfway.
    globals.toolpath.SetViewSettings (ToolpathViewSettings::FromRecord (MySettings));
    return &globals.toolpath;
}

void GlobalLoadEndHost::ClearToolpath() { globals.toolpath.Clear(); }

void GlobalLoadEndHost::ProgramChanged (bool simulated)
{
    if (programView)
        programView (simulated);
}

juce::String GlobalLoadEndHost::ReportGCodeError()
{
    return Corvantix::ExternalUtf8ToJuceString (globals.ReportGCodeError());
}

void GlobalLoadEndHost::CloseProgram() { globals.program.Close(); }

void GlobalLoadEndHost::StartRefreshTimer() { commands.StartRefreshTimer(); }

void GlobalLoadEndHost::RefreshMainWindow() { globals.RefreshMainWindow(); }

void GlobalLoadEndHost::CallOpenCallback (int value)
{
    // The pointer is read once, so the test and the call use the same callback even if another one
    // is stored in between.
    if (auto cb = globals.openCB.load())
        cb (value);
}

void GlobalLoadEndHost::AddRecentFile (const std::wstring& path) { commands.AddRecentFile (path); }

// The leading :: selects the free rule function; the bare name would find this method, which takes
// no argument.
bool GlobalLoadEndHost::IsControllerRunning() { return ::IsControllerRunning (machine); }

void GlobalLoadEndHost::LogNewLine (bool force) { globals.LogNewLine (force); }

void GlobalLoadEndHost::LogLine (const juce::String& text) { globals.LogAppend (text, true); }

void GlobalLoadEndHost::ShowMessage (int icon, const juce::String& title, const juce::String& text)
{
    globals.ShowMessage (icon, title, text);
}

juce::String GlobalLoadEndHost::Translate (const juce::String& text) { return globals.Translate (text); }
