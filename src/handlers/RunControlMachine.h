#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/** What the run control commands ask of the machine: the motion engine's
    starts and its pause, resume and stop requests, the machine state's
    emergency stop, and the program check without motion. The facts they
    test (controller ready, engine state and request word, program loaded)
    come from the command table's CommandStateSource.

    SetEStop and the requests may be called from any thread and never wait
    for the message thread; the starts and checks run on the message thread.
    The global object's implementation is GlobalRunControlMachine. */
class RunControlMachine
{
public:
    using Completion = std::function<void()>;

    virtual ~RunControlMachine() = default;

    /** Sets (on) or clears the emergency stop; the controller's result, 0 when
        none is ready. */
    virtual int SetEStop (bool on) = 0;
    virtual bool RequestPause() = 0;
    virtual bool RequestResume() = 0;
    virtual bool RequestStop() = 0;
    /** The trajectory planner's state (MotionInterp::StateEnum). */
    virtual int GetInterpState() = 0;
    /** The engine takes a code start now. */
    virtual bool IsReadyForCommand() = 0;

    /** Starts the loaded program, lines first..last (0: the beginning, the end)
        loops times; done is told the end. */
    virtual bool StartProgram (Completion done, int firstLine, int lastLine, int loops) = 0;
    /** Starts a G-code text as a program of its own. */
    virtual bool StartCode (Completion done, const juce::String& text) = 0;
    /** The formatted error of the last run or check that failed (empty when none). */
    virtual juce::String GetCodeError() = 0;

    /** Runs the file or text through the interpreter without motion; true
        when it ran to its end without error. */
    virtual bool TestFile (const juce::File& file) = 0;
    virtual bool TestCode (const std::string& utf8) = 0;
};
