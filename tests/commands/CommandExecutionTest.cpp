// The dispatch through the handler table, the numbered families, the
// argument record and the modifier test.
#include "CommandsFixture.h"

#include "commands/CommandArgsStruct.h"
#include "text/KeyCodes.h"

#include <stdexcept>

using namespace CorvantixTest;

namespace
{
class CommandExecution : public CommandsTest
{
protected:
    /** Registers a handler that counts its calls, keeps its last call and answers answer. */
    void Handle (CommandID id, bool answer)
    {
        // The lambda captures the fixture by pointer and writes its members, so a test can read
        // afterwards what the dispatch passed on. The answer is copied into it.
        commands->GetHandlers().Set (id, [this, answer] (const CommandCall& call)
        {
            ++calls[call.id];
            lastNumber = call.number;
            lastArgs = call.args;
            return answer;
        });
    }

    // Counted per id, so a call that reached the handler under another id does not pass for the
    // expected one.
    std::map<CommandID, int> calls;
    // -1 means that no handler has stored a number yet; the numbers passed by the families start
    // at 1.
    int lastNumber = -1;
    // Not owned: this is the address of the caller's own record, kept for comparing and not for
    // reading later.
    CommandArgsStruct* lastArgs = nullptr;
};
}

TEST_F (CommandExecution, ResultsFollowTheDispatchOfTheRow)
{
    Build();
    // handlerAnswer matters where a handler is registered and the row uses its result. The call
    // count separates a fixed answer given after running the handler from one given without it.
    struct Case { CommandID id; bool handlerAnswer; bool registered; bool result; int handlerCalls; };
    const Case cases[] = {
        { 3, true, true, true, 1 },        // handler: its result
        { 3, false, true, false, 1 },
        { 268, false, true, true, 1 },     // "View/Zoom In": true whatever the handler says
        { 8, false, false, true, 0 },      // "File/Recent Files": true, nothing runs
        { 1055, false, false, true, 0 },   // "Debug/Test"
        { 260, true, true, false, 0 },     // "/File/Update": false
        { 1001, true, true, false, 0 },    // jog commands act through the keys, not here
        { 274, true, true, false, 0 },     // a heading without action
        { 1056, true, true, false, 0 },    // no command
        { 9, true, true, false, 0 },       // recent files run only through RunCommand
    };
    for (const auto& k : cases)
    {
        calls.clear();
        // Handlers stay registered until removed, so without this a row marked as unregistered
        // could be served by one from an earlier row.
        commands->GetHandlers().Clear();
        if (k.registered)
            Handle (k.id, k.handlerAnswer);
        EXPECT_EQ (commands->ExecuteCommand (k.id, nullptr), k.result) << k.id;
        // Indexing the map creates a zero for an id that was never called, which is the value
        // expected for rows that run nothing.
        EXPECT_EQ (calls[k.id], k.handlerCalls) << k.id;
    }
    // Ids beyond the table and negative ids are refused before a row is looked up, and without a
    // log line.
    EXPECT_FALSE (commands->ExecuteCommand (5000, nullptr));
    EXPECT_FALSE (commands->ExecuteCommand (-1, nullptr));
    // Rows 8 and 1055 have no handler and still log nothing: a row that needs none is not reported
    // as unavailable.
    EXPECT_EQ (host.GetLog().size(), 0);
}

TEST_F (CommandExecution, MissingHandlerAnswersNotAvailable)
{
    // 268 answers true whatever its handler says, but only once there is a handler; 540 belongs to
    // a numbered family, and a family without a handler is treated the same way.
    Build();
    // A command with a fixed true result does not claim success without its handler.
    for (const CommandID id : { 3, 268, 403, 540 })
        EXPECT_FALSE (commands->ExecuteCommand (id, nullptr)) << id;
    EXPECT_EQ (host.CountLog ("Command not available"), 4);
    EXPECT_TRUE (host.GetLog()[0].contains ("File/Close")) << host.GetLog()[0];
    // The operator sees it too, not only the log.
    ASSERT_EQ (host.statusTexts.size(), 4u);
    // The operator gets the display name with the command path in brackets.
    EXPECT_EQ (host.statusTexts[0], "Command not available: Close (File/Close)");
}

TEST_F (CommandExecution, FailingHandlerIsReportedAndAnswersFalse)
{
    Build();
    // The return type is spelled out because a body that only throws would be deduced as void and
    // could not be stored as a handler returning bool. The exception must end inside
    // ExecuteCommand, and its text goes to the log.
    commands->GetHandlers().Set (3, [] (const CommandCall&) -> bool { throw std::runtime_error ("disk gone"); });
    commands->GetHandlers().Set (268, [] (const CommandCall&) -> bool { throw std::runtime_error ("no view"); });
    EXPECT_FALSE (commands->ExecuteCommand (3, nullptr));
    // Compare this with a missing handler, where the same command answers false: the fixed result
    // holds as soon as a handler was started, even if it fails.
    EXPECT_TRUE (commands->ExecuteCommand (268, nullptr));  // fixed result, but the failure is logged
    EXPECT_EQ (host.CountLog ("disk gone"), 1);
    EXPECT_EQ (host.CountLog ("no view"), 1);
}

TEST_F (CommandExecution, ArgumentsReachOnlyTheCommandsThatTakeThem)
{
    Build();
    CommandArgsStruct args;
    Handle (6, true);     // "File/Open File" takes a path
    Handle (3, true);     // "File/Close" takes nothing
    // The order matters: this call leaves lastArgs set, so the null after the second call proves
    // that the handler of command 3 ran and was given no record.
    commands->ExecuteCommand (6, &args);
    EXPECT_EQ (lastArgs, &args);
    commands->ExecuteCommand (3, &args);
    EXPECT_EQ (lastArgs, nullptr);
}

TEST_F (CommandExecution, FamiliesPassTheirRunningNumber)
{
    Build();
    // The number is one-based within its family: selectTool starts at id 540, so 540 gives 1 and
    // 639 gives 639 - 540 + 1 = 100.
    struct Case { CommandFamily family; CommandID id; int number; };
    const Case cases[] = {
        { CommandFamily::selectTool, 540, 1 },
        { CommandFamily::selectTool, 639, 100 },
        { CommandFamily::output, 407, 5 },
        { CommandFamily::userCommand, 837, 1 },
        { CommandFamily::generator, 121, 2 },
        { CommandFamily::changeTool, 443, 5 },
    };
    for (const auto& k : cases)
    {
        // One handler serves the whole family and tells the members apart by call.number alone.
        commands->GetHandlers().SetFamily (k.family, [this] (const CommandCall& call)
        {
            lastNumber = call.number;
            return true;
        });
        // Reset for each row, so a handler that was not called cannot pass with the number of the
        // row before.
        lastNumber = -1;
        EXPECT_TRUE (commands->RunCommand (k.id, nullptr)) << k.id;
        EXPECT_EQ (lastNumber, k.number) << k.id;
    }
}

TEST_F (CommandExecution, LanguageSwitchAnswersTrue)
{
    Build();
    // Even a command that answers true regardless of its handler's result answers false as long as
    // no handler is set.
    EXPECT_FALSE (commands->RunCommand (230, nullptr));   // no handler yet
    commands->GetHandlers().SetFamily (CommandFamily::language, [this] (const CommandCall& call)
    {
        lastNumber = call.number;
        return false;
    });
    // The handler returns false here, and the answer is still true.
    EXPECT_TRUE (commands->RunCommand (230, nullptr));
    EXPECT_EQ (lastNumber - 1, 2);   // language entry 2, zero-based
}

TEST_F (CommandExecution, RecentFilesThatNoLongerExistAreNotOpened)
{
    Build();
    host.settings.fileRecentSize = 30;
    const auto kept = profile.File ("kept.nc");
    ASSERT_TRUE (kept.replaceWithText ("G0 X1"));
    // The newest file goes to the front: gone.nc is added second and becomes entry 1, with kept.nc
    // behind it as entry 2.
    commands->AddRecentFile (kept.getFullPathName().toWideCharPointer());
    commands->AddRecentFile (profile.File ("gone.nc").getFullPathName().toWideCharPointer());
    ASSERT_EQ (host.recentFiles.size(), 2);

    commands->GetHandlers().SetFamily (CommandFamily::recentFile, [this] (const CommandCall& call)
    {
        lastNumber = call.number;
        return true;
    });

    // Entry 1 is gone: it leaves the list and the names move up.
    EXPECT_FALSE (commands->RunCommand (CommandIds::firstRecentFile, nullptr));
    // Still the initial value: the check for the file comes before the handler, which never hears
    // of a missing one.
    EXPECT_EQ (lastNumber, -1);
    EXPECT_EQ (host.recentFiles, juce::StringArray (kept.getFullPathName()));
    // The menu text lives in the command record, so dropping an entry has to refresh the records
    // as well as the list.
    EXPECT_EQ (Record (CommandIds::firstRecentFile).GetDisplayName(), kept.getFullPathName());
    EXPECT_EQ (host.CountLog ("gone.nc"), 1);

    // The same id as before now means the file that moved up, so the number passed is 1 and not
    // its former 2.
    EXPECT_TRUE (commands->RunCommand (CommandIds::firstRecentFile, nullptr));
    EXPECT_EQ (lastNumber, 1);
    EXPECT_FALSE (commands->RunCommand (CommandIds::firstRecentFile + 5, nullptr));   // no such entry
}

TEST_F (CommandExecution, AxisArgumentPreparesTheToValueTarget)
{
    Build();
    CommandArgsStruct one;
    one.type = CommandArgsStruct::typeNumber;
    one.index = 2;
    one.value = 7.0;
    // A plain number names no axis, so its index and value are ignored, just as a null argument
    // is.
    commands->ApplyAxisArgument (&one);
    commands->ApplyAxisArgument (nullptr);
    EXPECT_FALSE (commands->GetPendingTarget().valueSet);

    CommandArgsStruct z;
    z.type = CommandArgsStruct::typeIndexNumber;
    z.index = 2;
    z.value = 5.0;
    commands->ApplyAxisArgument (&z);
    // A reference to the live target, not a copy: the checks after the next call read the changed
    // state through it.
    const auto& t = commands->GetPendingTarget();
    for (int axis = 0; axis < 9; ++axis)
    {
        EXPECT_EQ (t.target[axis], axis == 2 ? 5.0 : 0.0) << axis;
        EXPECT_EQ (t.mask[axis], axis == 2 ? 1.0 : 0.0) << axis;
    }

    CommandArgsStruct separate;
    separate.type = CommandArgsStruct::typeIndexNumber;
    // This index names no axis: the number is kept as a value of its own.
    separate.index = CommandArgsStruct::separateValueIndex;
    separate.value = -3.5;
    commands->ApplyAxisArgument (&separate);
    EXPECT_TRUE (t.valueSet);
    EXPECT_EQ (t.value, -3.5);
    // The Z mask from the call before is gone, so each accepted argument replaces the pending
    // target and does not add to it.
    EXPECT_TRUE (t.mask.IsZero());
}

TEST_F (CommandExecution, CtrlAltTestReportsShift)
{
    Build();
    const int32_t ctrl = KeyCodes::ctrlModifier, alt = KeyCodes::altModifier, shift = KeyCodes::shiftModifier;
    // Shift is reported on its own, also when the test for Ctrl and Alt fails, as in the row with
    // Alt and Shift.
    struct Case { int32_t held; bool ctrlAlt; bool shift; };
    const Case cases[] = {
        { ctrl | alt | shift, true, true },
        { ctrl | alt, true, false },
        { ctrl, false, false },
        { alt | shift, false, true },
        { 0, false, false },
    };
    for (const auto& k : cases)
    {
        host.modifiers = k.held;
        // Starts with the opposite of the expected value, so a call that leaves the reference
        // unwritten fails in all rows.
        bool s = ! k.shift;
        EXPECT_EQ (commands->IsCtrlAltDown (s), k.ctrlAlt) << k.held;
        EXPECT_EQ (s, k.shift) << k.held;
    }
}
