/*
 * Implements the run control interface over a reference to the global object, with the calls
 * defined in the matching source file.
 */
#pragma once

#include "handlers/RunControlMachine.h"

class MyGlobalsCls;

/** The run controls acting on the global object's motion engine, machine
    state and loaded program. */
class GlobalRunControlMachine final : public RunControlMachine
{
public:
    explicit GlobalRunControlMachine (MyGlobalsCls& globals) : globals (globals) {}

    int SetEStop (bool on) override;
    bool RequestPause() override;
    bool RequestResume() override;
    bool RequestStop() override;
    int GetInterpState() override;
    bool IsReadyForCommand() override;
    bool StartProgram (Completion done, int firstLine, int lastLine, int loops) override;
    bool StartCode (Completion done, const juce::String& text) override;
    juce::String GetCodeError() override;
    bool TestFile (const juce::File& file) override;
    bool TestCode (const std::string& utf8) override;

private:
    /* Held by reference and not owned: the global object must outlive this one, and the binding
       cannot change after construction. */
    MyGlobalsCls& globals;
};
