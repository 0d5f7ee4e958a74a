// Single step and optional block switched while the application runs. The
// settings were applied once, at start-up, with one value; the operator then
// switches (the command handler changes the settings record and hands its
// live values to the engine's control block, as MyGlobalsCls does). The next
// line any run parses follows the new value: a run started afterwards, and a
// program that is already running, from the line it parses next.

#include "EngineTestSupport.h"

using namespace EngineTest;

namespace
{
/** Three feed moves in X, 3 mm each, in absolute values: a pause may rest a
    step short, and the run goes on from where the machine rests. */
const std::string threeMoves = "G21 G90 G1 X3 F3000\n"
                               "G1 X6\n"
                               "G1 X9\n"
                               "M30\n";

class EngineLiveSwitches : public Engine
{
protected:
    /** The settings applied at start-up, before any switching. */
    void StartUpWith (int singleStep, int optionalBlock)
    {
        MySettings.singleStepEnabled = singleStep;
        MySettings.gcodeOptionalBlock = optionalBlock;
        program.ApplySettings (L"", MySettings);
        engine->ApplySettings (MySettings);
    }

    /** What the Single Step and Optional Block Enabled commands do while the
        engine runs: the record changes, then its live values are handed on. */
    void Switch (int singleStep, int optionalBlock)
    {
        MySettings.singleStepEnabled = singleStep;
        MySettings.gcodeOptionalBlock = optionalBlock;
        engine->GetControlBlock().TakeLiveValues (MySettings);
    }

    bool WaitPausedAtRecord()
    {
        return WaitFor ([this] { return engine->GetInterpState() == MotionInterp::statePausedAtRecord
                                        && machine.IsBuffEmpty(); });
    }

    bool WaitEnded()
    {
        return WaitFor ([this] { return ended.load() > 0 && engine->IsIdle(); }, 30000);
    }

    /** Run ends counted; a member, as a run cut short by a failed check
        still reports its end when the engine stops. */
    std::atomic<int> ended { 0 };
};
} // namespace

TEST_F (EngineLiveSwitches, SingleStepSwitchedOnPausesTheNextRunAfterEachLine)
{
    Start();
    StartUpWith (0, 1);
    Load (threeMoves);
    Switch (1, 1);

    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    for (int line = 1; line <= 3; ++line)
    {
        SCOPED_TRACE (line);
        ASSERT_TRUE (WaitPausedAtRecord()) << "a pause after each line that moved";
        EXPECT_EQ (ended.load(), 0);
        EXPECT_NEAR (MachineAxis (0), 3.0 * line, 2e-3);
        ASSERT_TRUE (engine->RequestResume());
        ASSERT_TRUE (WaitFor ([this] { return engine->GetInterpState() != MotionInterp::statePausedAtRecord || engine->IsIdle(); }));
    }
    ASSERT_TRUE (WaitEnded());
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 9.0, 1e-3);
}

TEST_F (EngineLiveSwitches, SingleStepSwitchedOffLetsTheNextRunGoThrough)
{
    Start();
    StartUpWith (1, 1);
    Load (threeMoves);
    Switch (0, 1);

    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitEnded()) << "no pause after any line";
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 9.0, 1e-3);
}

TEST_F (EngineLiveSwitches, SingleStepSwitchedDuringARunActsFromTheNextLineParsed)
{
    // The program holds at its M0; the interpreter has not read beyond it.
    const std::string text = "G21 G90 G0 X0\n"
                             "G1 X3 F3000\n"
                             "M0\n"
                             "G1 X6\n"
                             "G1 X9\n"
                             "G1 X12\n"
                             "M30\n";
    Start();
    StartUpWith (0, 1);
    Load (text);
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitPausedAtRecord());
    EXPECT_NEAR (MachineAxis (0), 3.0, 2e-3);

    Switch (1, 1);
    ASSERT_TRUE (engine->RequestResume());
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > 4.0 || ended.load() > 0; }));
    ASSERT_TRUE (WaitPausedAtRecord()) << "switched on: the running program pauses after its next line";
    EXPECT_EQ (ended.load(), 0);
    EXPECT_NEAR (MachineAxis (0), 6.0, 2e-3);

    Switch (0, 1);
    ASSERT_TRUE (engine->RequestResume());
    ASSERT_TRUE (WaitEnded()) << "switched off: the rest runs through";
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 12.0, 1e-3);
}

TEST_F (EngineLiveSwitches, OptionalBlockSwitchDecidesTheSlashLinesOfTheNextLineParsed)
{
    // '/' lines run while the switch is on and are comments while it is off.
    // The first '/' line is read before the switch (the run holds at M0), the
    // second after it.
    const std::string text = "G21 G90 G0 X0 Y0\n"
                             "/G1 X4 F3000\n"
                             "M0\n"
                             "/G1 Y5 F3000\n"
                             "G1 X1\n"
                             "M30\n";
    struct Case
    {
        const char* name;
        int atStartUp, beforeRun, whileHeld;
        double x, y;
    };
    const Case cases[] = {
        { "switched off before the run", 1, 0, 0, 0.0, 0.0 },
        { "switched on before the run", 0, 1, 1, 4.0, 5.0 },
        { "switched off while it runs", 1, 1, 0, 4.0, 0.0 },
        { "switched on while it runs", 0, 0, 1, 0.0, 5.0 },
    };
    Start();
    Load (text);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartUpWith (0, c.atStartUp);
        Switch (0, c.beforeRun);

        ended = 0;
        ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
        ASSERT_TRUE (WaitPausedAtRecord());
        EXPECT_NEAR (MachineAxis (0), c.x, 2e-3);
        EXPECT_NEAR (MachineAxis (1), 0.0, 2e-3);

        Switch (0, c.whileHeld);
        ASSERT_TRUE (engine->RequestResume());
        ASSERT_TRUE (WaitEnded());
        EXPECT_NEAR (MachineAxis (0), 1.0, 1e-3);
        EXPECT_NEAR (MachineAxis (1), c.y, 1e-3);
    }
}
