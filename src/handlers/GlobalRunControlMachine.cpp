/*
 * Forwards the run controls to the one global object: starts, pauses, resumes and stops go to its
 * motion engine, the emergency stop to its machine state, and the file and code tests to the
 * object itself. No state is kept here, so an answer is the callee's own at the moment of the
 * call.
 */
#include "handlers/GlobalRunControlMachine.h"

#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

int GlobalRunControlMachine::SetEStop (bool on) { return globals.machineState.SetEStop (on ? 1 : 0); }
bool GlobalRunControlMachine::RequestPause() { return globals.motionEngine.RequestPause(); }
bool GlobalRunControlMachine::RequestResume() { return globals.motionEngine.RequestResume(); }
bool GlobalRunControlMachine::RequestStop() { return globals.motionEngine.RequestStop(); }
int GlobalRunControlMachine::GetInterpState() { return (int) globals.motionEngine.GetInterpState(); }
bool GlobalRunControlMachine::IsReadyForCommand() { return globals.motionEngine.IsReadyForCommand(); }

bool GlobalRunControlMachine::StartProgram (Completion done, int firstLine, int lastLine, int loops)
{
    return globals.motionEngine.StartProgram (std::move (done), firstLine, lastLine, loops);
}

bool GlobalRunControlMachine::StartCode (Completion done, const juce::String& text)
{
    return globals.motionEngine.StartCode (std::move (done), text, false, nullptr);
}

juce::String GlobalRunControlMachine::GetCodeError()
{
    // A bad byte of the message shows as "#" rather than cutting the text short.
    return Corvantix::StdToJuceString (globals.ReportGCodeError());
}

bool GlobalRunControlMachine::TestFile (const juce::File& file)
{
    // The test needs somewhere to put a line and an error text, but only its true or false goes
    // back to the caller.
    int line = 0;
    std::string error;
    return globals.TestFile (file.getFullPathName().toWideCharPointer(), line, error);
}

bool GlobalRunControlMachine::TestCode (const std::string& utf8)
{
    int line = 0;
    std::string error;
    return globals.TestCode (utf8, line, error);
}
