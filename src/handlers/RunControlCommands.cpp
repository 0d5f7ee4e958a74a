/*
 * Starts, pauses, resumes and stops controller runs, and tests or runs G-code given as a file or
 * as text. Each handler reads the controller's state from the shared facts, refuses what does not
 * fit it and then makes a request to the machine. The starts of the loaded program share
 * mayStartProgram, apart from the plain Start, which can also resume a paused run. Starts from a
 * file or a text check the command's enabled state instead and meet in startText, which shows the
 * error when the machine refuses. The emergency stop may come from any thread, so its path opens
 * no window.
 */
#include "handlers/RunControlCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "handlers/HandlerHost.h"
#include "handlers/RunControlMachine.h"
#include "motion/MotionControlBlock.h"
#include "motion/MotionInterp.h"
#include "widgets/MySlider.h"

#include <cmath>

namespace
{
constexpr CommandID testFile = 353, testCode = 354;
constexpr CommandID startFromSelectedLine = 358, startFromBookmarkToBookmark = 359;
constexpr CommandID startFromBeginningToBookmark = 360, startFromBookmarkToEnd = 361, startLoop = 362;

constexpr int warningIcon = 2;
constexpr int loopSliderWidth = 150;
// Both the upper end of the slider and the cap applied before the count becomes an int.
constexpr double maxLoops = 100000.0;

/** The number of a kind 1 argument; nothing for another kind or none. */
std::optional<double> numberOf (const CommandArgsStruct* args)
{
    if (args == nullptr || args->type != CommandArgsStruct::typeNumber)
        return std::nullopt;
    // Zero is a valid number and differs from no number at all: the callers read 0 as off, and a
    // missing number as a toggle.
    return args->value;
}

/** The text of a kind 4 argument; empty for another kind or none. */
juce::String textOf (const CommandArgsStruct* args)
{
    if (args == nullptr || args->type != CommandArgsStruct::typeText)
        return {};
    return Corvantix::ExternalUtf8ToJuceString (args->text);
}

// Either value counts as a stop that is set, so an emergency stop command without a number clears
// it.
bool isImmediateStop (int request) noexcept
{
    return request == MotionControlBlock::requestImmediateStop || request == MotionControlBlock::requestStopped;
}

// Start resumes in either of these two states instead of refusing because a program is already
// running.
bool isPausedInPlanner (int interpState) noexcept
{
    return interpState == MotionInterp::statePausedAtRecord || interpState == MotionInterp::statePaused;
}
} // namespace

RunControlCommands::RunControlCommands (const HandlerContext& c, RunControlMachine& m)
    : HandlerFamily (c), machine (m), runEnd (c.commands, c.facts)
{
}

void RunControlCommands::registerHandlers()
{
    set (CommandIds::emergencyStop, &RunControlCommands::machine_EmergencyStop);
    // The second registration lets the command run outside the message thread. Whatever is added
    // to the handler must therefore keep clear of windows and of long waits.
    setAnyThread (CommandIds::emergencyStop, &RunControlCommands::machine_EmergencyStop);
    set (CommandIds::start, &RunControlCommands::machine_Start);
    set (CommandIds::stop, &RunControlCommands::machine_Stop);
    set (CommandIds::pause, &RunControlCommands::machine_Pause);
    set (testFile, &RunControlCommands::machine_TestFile);
    set (testCode, &RunControlCommands::machine_TestCode);
    set (CommandIds::startFile, &RunControlCommands::machine_StartFile);
    set (CommandIds::startCode, &RunControlCommands::machine_StartCode);
    set (startFromSelectedLine, &RunControlCommands::machine_StartFromSelectedLine);
    set (startFromBookmarkToBookmark, &RunControlCommands::machine_StartFromBookmarkToBookmark);
    set (startFromBeginningToBookmark, &RunControlCommands::machine_StartFromBeginningToBookmark);
    set (startFromBookmarkToEnd, &RunControlCommands::machine_StartFromBookmarkToEnd);
    set (startLoop, &RunControlCommands::machine_StartLoop);
}

//==============================================================================
// Emergency stop, stop, pause: any thread for the emergency stop, nothing
// here waits for the message thread or for a lock held for long.

bool RunControlCommands::machine_EmergencyStop (const CommandCall& call)
{
    auto& workers = context.commands.GetThreadHandler();
    // Read before the stop request and kept, because the workers may be gone by the time the
    // toggle below needs to know whether this press stopped any.
    const bool workersRunning = workers.GetCount() > 0;
    if (workersRunning)
        workers.RequestStop();

    // Without a number the command toggles: it clears a stop that is set, and
    // sets it otherwise. A press that stopped a worker only ever sets it.
    bool on = true;
    // A number decides alone, whether or not workers were running: 1 sets the stop, 0 clears it.
    if (const auto number = numberOf (call.args))
        on = *number > 0.0;
    else if (! workersRunning)
        on = ! isImmediateStop (context.facts.GetControlRequest());
    return SetEmergencyStop (on);
}

bool RunControlCommands::SetEmergencyStop (bool on)
{
    const bool done = machine.SetEStop (on) != 0;
    // After the machine has its stop: the refresh is armed, never waited for.
    context.commands.StartRefreshTimer();
    return done;
}

bool RunControlCommands::SetPause (bool pause)
{
    // An idle engine has nothing to pause or resume.
    if (context.facts.GetEngineState() == MotionControlBlock::stateIdle)
        return false;
    return pause ? machine.RequestPause() : machine.RequestResume();
}

bool RunControlCommands::machine_Stop (const CommandCall&)
{
    // The comparison relies on the numeric order of the request constants: with a request above
    // requestResume already in place, another stop is refused.
    if (context.facts.GetEngineState() == MotionControlBlock::stateIdle
        || context.facts.GetControlRequest() > MotionControlBlock::requestResume)
        return false;
    return machine.RequestStop();
}

bool RunControlCommands::machine_Pause (const CommandCall& call)
{
    // A number above 0 asks for a pause and any other for a resume, whatever request is in place.
    // Without a number the current request decides, as below.
    if (const auto number = numberOf (call.args))
        return SetPause (*number > 0.0);
    if (context.facts.GetEngineState() == MotionControlBlock::stateIdle)
        return false;
    switch (context.facts.GetControlRequest())
    {
        case MotionControlBlock::requestNone:   return machine.RequestPause();
        case MotionControlBlock::requestPaused: return machine.RequestResume();
        // Any other request, such as a stop, is left in place and not replaced by a pause or a
        // resume.
        default:                                return false;
    }
}

//==============================================================================
// Starts (message thread)

bool RunControlCommands::machine_Start (const CommandCall&)
{
    auto& facts = context.facts;
    if (! IsControllerReady (facts))
        return false;
    if (IsControllerRunning (facts))
    {
        // A program paused in the planner goes on; a running one is not started twice.
        if (isPausedInPlanner (machine.GetInterpState()) && facts.GetEngineState() != MotionControlBlock::stateIdle)
            return machine.RequestResume();
        return false;
    }
    // Both line arguments 0 and a count of 1 run the whole program once.
    if (facts.IsProgramLoaded())
        return machine.StartProgram (RunEnd(), 0, 0, 1);
    // With no program loaded the command only brings the display up to date and reports that
    // nothing was started.
    context.commands.StartRefreshTimer();
    MyGlobals.RefreshMainWindow();
    return false;
}

// The common gate for the range starts and the loop. Unlike machine_Start it does not resume a
// paused program: any run in progress refuses.
bool RunControlCommands::mayStartProgram()
{
    auto& facts = context.facts;
    if (! IsControllerReady (facts) || IsControllerRunning (facts))
        return false;
    if (facts.IsProgramLoaded())
        return true;
    context.commands.StartRefreshTimer();
    return false;
}

// Translates the marks in the listing into the first and last line of the run. With bookmarks at 5
// and 9, bookmark to bookmark passes 5 and 9, beginning to bookmark 0 and 9, and bookmark to end 5
// and 0.
bool RunControlCommands::startRange (Range range)
{
    if (! mayStartProgram())
        return false;
    HandlerHost::ListingMarks marks;
    if (! context.shell.GetListingMarks (marks))
        return false;
    // An end that the chosen range does not set stays 0, so a last line of 0 stands for a run
    // without an end mark.
    int first = 0, last = 0;
    switch (range)
    {
        case Range::selectedLine:        first = marks.selectedRow; break;
        case Range::bookmarkToBookmark:  first = marks.firstBookmark; last = marks.lastBookmark; break;
        case Range::beginningToBookmark: last = marks.lastBookmark; break;
        case Range::bookmarkToEnd:       first = marks.firstBookmark; break;
    }
    return machine.StartProgram (RunEnd(), first, last, 1);
}

bool RunControlCommands::machine_StartFromSelectedLine (const CommandCall&) { return startRange (Range::selectedLine); }
bool RunControlCommands::machine_StartFromBookmarkToBookmark (const CommandCall&) { return startRange (Range::bookmarkToBookmark); }
bool RunControlCommands::machine_StartFromBeginningToBookmark (const CommandCall&) { return startRange (Range::beginningToBookmark); }
bool RunControlCommands::machine_StartFromBookmarkToEnd (const CommandCall&) { return startRange (Range::bookmarkToEnd); }

bool RunControlCommands::machine_StartLoop (const CommandCall&)
{
    if (! mayStartProgram())
        return false;
    // No value means that the operator cancelled, which is different from a count of 0.
    const auto answer = askLoopCount();
    if (! answer.has_value())
        return false;
    // To the nearest integer, a half to the even one (the default rounding mode).
    const double count = std::nearbyint (*answer);
    // The negated form also refuses a value that is not a number, which must not reach the
    // conversion to int.
    if (! (count > 0.0))
        return false;
    // The cap comes before the cast, so the value fits an int however large the entry was.
    return machine.StartProgram (RunEnd(), 0, 0, (int) std::fmin (count, maxLoops));
}

std::optional<double> RunControlCommands::askLoopCount()
{
    SafetyModalWindow<juce::AlertWindow> window (context.commands, context.facts,
                                                 Corvantix::Translate ("Please enter number of loops!"), juce::String(),
                                                 juce::MessageBoxIconType::QuestionIcon);
    // The slider lives on the stack and the window does not own it, so it must be taken out of the
    // window before this function ends.
    MySlider slider;
    slider.SetCaption ({});
    slider.SetRange (1.0, maxLoops, 1.0, 1.0, 10.0, 1.0);
    slider.SetValue (1.0);
    slider.setSize (loopSliderWidth, MyBaseComp::defaultHeight);
    window.addCustomComponent (&slider);
    // The button numbers are the results of the modal loop: Return gives 1 and Escape gives 0.
    window.addButton (Corvantix::Translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (Corvantix::Translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const int result = window.runModalLoop();
    // Index 0 is the slider, the only custom component added.
    window.removeCustomComponent (0);
    // Only OK counts as an answer; any other way out of the window is treated as Cancel.
    if (result != 1)
        return std::nullopt;
    return slider.GetValue();
}

//==============================================================================
// Files and texts by name

juce::File RunControlCommands::resolve (const juce::String& name) const
{
    // juce::File expects a full path, so other names are taken as relative to the profile folder.
    if (juce::File::isAbsolutePath (name))
        return juce::File (name);
    return context.host.GetProfileFolder().getChildFile (name);
}

bool RunControlCommands::machine_TestFile (const CommandCall& call)
{
    // Any kind of argument that carries a text names the file.
    if (call.args == nullptr || call.args->text.empty() || ! context.host.IsStarted())
        return false;
    const auto file = resolve (Corvantix::ExternalUtf8ToJuceString (call.args->text));
    // An empty file is refused here, so the machine is not asked to test nothing.
    if (! file.existsAsFile() || file.getSize() == 0)
        return false;
    return machine.TestFile (file);
}

bool RunControlCommands::machine_TestCode (const CommandCall& call)
{
    if (call.args == nullptr || call.args->type != CommandArgsStruct::typeText || call.args->text.empty()
        || ! context.host.IsStarted())
        return false;
    // The text goes on in its original encoding, whereas machine_StartCode converts it to a
    // juce::String first.
    return machine.TestCode (call.args->text);
}

// The last step of both starts by name. Any refusal by the machine leads to the error message, so
// callers make their silent checks before they get here.
bool RunControlCommands::startText (const juce::String& text)
{
    if (machine.StartCode (RunEnd(), text))
        return true;
    ShowCodeError();
    return false;
}

bool RunControlCommands::machine_StartFile (const CommandCall& call)
{
    const auto name = textOf (call.args);
    if (name.isEmpty() || ! context.host.IsStarted())
        return false;
    // The enabled state is worked out anew before it is read, since the stored one may date from
    // before the last change of the controller.
    context.commands.UpdateCommandState (call.id);
    const auto* command = context.commands.GetCommand (call.id);
    // The command must be known and enabled and the machine ready; these tests come before the
    // file is looked up and read.
    if (command == nullptr || ! command->enabled.load() || ! machine.IsReadyForCommand())
        return false;
    const auto file = resolve (name);
    if (! file.existsAsFile() || file.getSize() == 0)
        return false;
    // The file is read into memory and started as text, by the same route as machine_StartCode,
    // and is not opened as the loaded program.
    return startText (CommandsCls::LoadTextFile (file));
}

bool RunControlCommands::machine_StartCode (const CommandCall& call)
{
    const auto code = textOf (call.args);
    if (code.isEmpty() || ! context.host.IsStarted())
        return false;
    // The same gate as in machine_StartFile, with the state renewed before it is read.
    context.commands.UpdateCommandState (call.id);
    const auto* command = context.commands.GetCommand (call.id);
    if (command == nullptr || ! command->enabled.load() || ! machine.IsReadyForCommand())
        return false;
    return startText (code);
}

void RunControlCommands::ShowCodeError()
{
    // The machine's own error text is preferred. If it has none, a general text stands in, so that
    // the message is not blank.
    auto text = machine.GetCodeError();
    if (text.isEmpty())
        text = Corvantix::Translate ("Unknown error!");
    context.shell.ShowMessage (warningIcon, Corvantix::Translate ("Error in G-Code!"), text);
}
