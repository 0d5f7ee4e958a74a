#pragma once

#include "handlers/HandlerFamily.h"
#include "handlers/RunEndRefresh.h"

#include <juce_core/juce_core.h>

#include <optional>

class RunControlMachine;

/** The operator's run controls: Emergency Stop, Start, Stop and Pause of the
    Machine menu, the toolbars, keys, the pendant, the pipe, the C API and
    scripts; testing and starting a G-code file or text given by name;
    starting the loaded program from the listing's selected line or between
    its bookmarks; and starting it a number of times. None moves the machine
    itself: they ask the motion engine to start, pause, resume or stop, and
    the machine state to set or clear the emergency stop.

    Emergency Stop is also the command's any-thread handler: an asynchronous
    execution (the pipe, the C API, the pendant) runs it on its own thread,
    so it never waits for the message thread. It asks running workers (a
    load, an import, an export) to stop and sets the machine's emergency stop
    in the same call: a press that only cancelled a load would leave a moving
    machine moving.

    The other handlers run on the message thread. */
class RunControlCommands : public HandlerFamily
{
public:
    RunControlCommands (const HandlerContext& context, RunControlMachine& machine);

    // Handlers
    bool machine_EmergencyStop (const CommandCall& call);
    bool machine_Start (const CommandCall& call);
    bool machine_Stop (const CommandCall& call);
    bool machine_Pause (const CommandCall& call);
    bool machine_TestFile (const CommandCall& call);
    bool machine_TestCode (const CommandCall& call);
    bool machine_StartFile (const CommandCall& call);
    bool machine_StartCode (const CommandCall& call);
    bool machine_StartFromSelectedLine (const CommandCall& call);
    bool machine_StartFromBookmarkToBookmark (const CommandCall& call);
    bool machine_StartFromBeginningToBookmark (const CommandCall& call);
    bool machine_StartFromBookmarkToEnd (const CommandCall& call);
    bool machine_StartLoop (const CommandCall& call);

    /** The emergency stop set (on) or cleared, as the C API asks; any thread. */
    bool SetEmergencyStop (bool on);
    /** Pause (true) or resume a run; false while nothing runs. Any thread. */
    bool SetPause (bool pause);

    /** The warning box of a G-code text the engine did not take. */
    void ShowCodeError();

    /** The completion every start of this family hands to the engine. */
    std::function<void()> RunEnd() const { return runEnd.Callback(); }

protected:
    void registerHandlers() override;

    /** Asks the operator for the number of loops: a count, or nothing when
        cancelled. A modal window on the message thread. */
    virtual std::optional<double> askLoopCount();

private:
    enum class Range { selectedLine, bookmarkToBookmark, beginningToBookmark, bookmarkToEnd };
    bool startRange (Range range);
    bool startText (const juce::String& text);
    /** Controller ready, not running, a program loaded (else the menus are refreshed). */
    bool mayStartProgram();
    juce::File resolve (const juce::String& name) const;

    RunControlMachine& machine;
    RunEndRefresh runEnd;
};
