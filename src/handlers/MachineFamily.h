#pragma once

#include "handlers/HandlerFamily.h"
#include "handlers/RunEndRefresh.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class MachineAccess;
struct CommandArgsStruct;
struct SettingsStruct;
namespace MotionCmd
{
class Data;
}

/** What the families of the Machine and Jog menus share: the Ctrl+Alt skip,
    the command and controller tests, queuing a record, refreshing a command's
    marks, the arguments, and the refusal of commands that move the machine
    while a program runs or the emergency stop is set. Message thread. */
class MachineFamily : public HandlerFamily
{
public:
    MachineFamily (const HandlerContext& context, MachineAccess& machine);
    ~MachineFamily() override;

    /** The completion of the code starts of the family. */
    std::function<void()> RunEnd() const { return runEnd.Callback(); }
    /** After a script that changed offsets: the program redrawn when the settings ask for it. */
    void RedrawAfterScript();

protected:
    /** Ctrl and Alt held, in an application not started through the C API:
        the operator's way to edit a command instead of running it. */
    bool ctrlAltSkip();
    /** The command exists and is enabled. */
    bool enabled (CommandID id);
    /** A connected, initialised controller with the required firmware. */
    bool controllerReady();
    /** A command that moves the machine may run: not while a program or code
        runs and not in emergency stop. A refusal is told in the log and the
        status strip; false then. */
    bool mayMove (CommandID id);
    /** Hands the record to the engine; false when refused. */
    bool queue (const MotionCmd::Data& record);
    /** Sets the checked flag, recomputes the command's state and refreshes the toolbars. */
    void refresh (CommandID id, bool checked);
    /** Runs a one-line G-code text; the error box when the engine refuses it. */
    bool startText (const juce::String& text);
    void showCodeError();

    /** Runs the command's script (the profile's or the built-in one); with
        Ctrl and Alt held and offersEditing it is opened for editing instead.
        With redraw the program is redrawn after the run when the settings ask
        for it. afterRun, when given, is called once when the run has ended,
        however it ended, before the menus are refreshed. Whether the engine
        took the script. */
    bool runScript (CommandID id, bool redraw, bool offersEditing = true, std::function<void()> afterRun = {});
    /** Whether the command's script may run now: started, the command enabled
        and the engine ready; with Ctrl and Alt held the script is opened for
        editing and the answer is false. */
    bool mayRunScript (CommandID id);

    SettingsStruct& settings();

    static std::optional<double> numberOf (const CommandArgsStruct* args);
    /** To the nearest integer, halves away from zero. */
    static int roundHalfAway (double value);

    MachineAccess& machine;
    RunEndRefresh runEnd;

    /** What a call posted from another thread holds: null once the family is gone. */
    std::weak_ptr<MachineFamily*> aliveFlag() const { return alive; }

private:
    void openScriptForEditing (CommandID id);

    /** Null once the family is gone: what posted calls look at. */
    std::shared_ptr<MachineFamily*> alive;
};
