// Executing single records: steps, the record kinds the engine handles
// itself, waits and holds, comment commands and the command sink's rule.

#include "EngineTestSupport.h"
#include "FakeController.h"

#include <cstring>

using namespace EngineTest;

namespace
{
    // Hands records one at a time to an engine whose thread is not running, and checks what
    // reaches the controller, control block, host and MachineStatus. The tests take the thread's
    // part: ExecuteRecord carries out a record, then WaitStep is called until it returns false.
    // The fake counts calls from the start of a test, so later expectations include earlier
    // records.
    MotionCmd::Data record (int32_t type)
    {
        MotionCmd::Data r;
        r.type = type;
        r.line = 4;
        return r;
    }

    /** The engine without its thread, on a controller that executes at once. */
    class EngineRecords : public Engine
    {
    protected:
        void SetUp() override
        {
            Engine::SetUp();
            // Must be set before Connect, or fake would stay null. Ownership leaves with the
            // return, so fake is only a borrowed pointer to the controller.
            makeController = [this]
            {
                auto f = std::make_unique<FakeController>();
                fake = f.get();
                return f;
            };
            ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
        }
        FakeController* fake = nullptr;
    };
}

TEST (EngineSteps, PositionsRoundToTheNearestStepTiesToEven)
{
    struct Case { double value, stepsPerUnit; int32_t steps; };
    // Halves go to the even neighbour: 2.5 gives 2, but 3.5 gives 4. Products beyond int32 are
    // clamped instead of wrapping, so 1e12 times 1000 ends at 2147483647.
    const Case cases[] = { { 2.5, 1.0, 2 }, { 3.5, 1.0, 4 }, { -2.5, 1.0, -2 }, { 1.2346, 1000.0, 1235 },
                           { -0.0004, 1000.0, 0 }, { 1e12, 1000.0, 2147483647 }, { -1e12, 1.0, INT32_MIN } };
    for (const Case& c : cases)
        EXPECT_EQ (MotionEngineCls::ToSteps (c.value, c.stepsPerUnit), c.steps) << c.value;
}

TEST_F (EngineRecords, SoftLimitRecordsChangeTheSettingWithoutTraffic)
{
    MotionControlBlock& block = engine->GetControlBlock();
    block.SetSoftLimitsIgnore (0);
    auto r = record (MotionCmd::typeLimitsSoftEnable);
    r.limits.enable = 0;
    EXPECT_EQ (engine->ExecuteRecord (5, &r, nullptr, 0), 1);
    // The stored value says what to ignore, so it runs opposite to the record: enable 0 stores 3,
    // enable 1 stores 0.
    EXPECT_EQ (block.GetSoftLimitsIgnore(), 3);
    EXPECT_EQ (host.softLimits, (std::vector<int32_t> { 3 })) << "the application hears of the change";
    r.limits.enable = 1;
    engine->ExecuteRecord (6, &r, nullptr, 0);
    EXPECT_EQ (block.GetSoftLimitsIgnore(), 0);
    EXPECT_EQ (host.softLimits, (std::vector<int32_t> { 3, 0 }));
    EXPECT_TRUE (fake->Calls().empty());
}

TEST_F (EngineRecords, ShortDwellsAreSentLongOnesHoldAndShowTheTimeLeft)
{
    auto shortDwell = record (MotionCmd::typeDelay);
    shortDwell.delay.seconds = 0.05;
    engine->ExecuteRecord (1, &shortDwell, nullptr, 0);
    EXPECT_EQ (fake->Count ("Delay"), 1);
    EXPECT_FALSE (engine->WaitStep());

    auto longDwell = record (MotionCmd::typeDelay);
    longDwell.delay.seconds = 0.8;
    engine->ExecuteRecord (2, &longDwell, nullptr, 0);
    // The count still holds the short dwell's call, so the long one has added one. WaitStep then
    // holds the 0.8 s record for about 0.3 s.
    EXPECT_EQ (fake->Count ("Delay"), 2);
    EXPECT_TRUE (engine->WaitStep());
    EXPECT_FALSE (host.Progress().empty());
    EXPECT_TRUE (host.Progress().back().endsWith ("s"));
    // The last half second is left to the controller's own dwell.
    ASSERT_TRUE (WaitFor ([&] { return ! engine->WaitStep(); }, 2000));
    EXPECT_EQ (host.Progress().back(), "");

    // A pause request ends a dwell at once.
    longDwell.delay.seconds = 5.0;
    engine->ExecuteRecord (3, &longDwell, nullptr, 0);
    EXPECT_TRUE (engine->WaitStep());
    engine->GetControlBlock().SetControlRequest (MotionControlBlock::requestPause);
    EXPECT_FALSE (engine->WaitStep());
}

TEST_F (EngineRecords, InputWaitEndsOnTheInputOrAnyRequest)
{
    auto wait = record (MotionCmd::typeWaitForInput);
    wait.waitForInput.input = 3;
    engine->ExecuteRecord (1, &wait, nullptr, 0);
    EXPECT_TRUE (engine->WaitStep());
    MachineStatus.inputs.store (0x3);
    EXPECT_TRUE (engine->WaitStep()) << "inputs 1 and 2 are not input 3";
    // Input n is bit n - 1, so input 3 needs 1 << 2, which is 0x4.
    MachineStatus.inputs.store (0x4);
    EXPECT_FALSE (engine->WaitStep());

    // With the inputs cleared again, only the request can end this second wait.
    MachineStatus.inputs.store (0);
    engine->ExecuteRecord (2, &wait, nullptr, 0);
    EXPECT_TRUE (engine->WaitStep());
    engine->GetControlBlock().SetControlRequest (MotionControlBlock::requestStop);
    EXPECT_FALSE (engine->WaitStep());
}

TEST_F (EngineRecords, BacklashOnlySamplesWithExternalBacklash)
{
    MySettings.motorBacklashType = 1;
    engine->ApplySettings (MySettings);
    auto move = record (MotionCmd::typeMoveLine);
    const double at[9] = { 1.0, 2.0 };
    // The last argument decides the kind of sample: 1 gives a Backlash call and no Move, 0 sends
    // the same position as a Move.
    engine->ExecuteRecord (1, &move, at, 1);
    EXPECT_EQ (fake->Count ("Backlash"), 1);
    EXPECT_EQ (fake->Count ("Move"), 0);
    engine->ExecuteRecord (1, &move, at, 0);
    EXPECT_EQ (fake->Count ("Move"), 1);
    EXPECT_EQ (fake->lastMoveCode.load(), 18);
    EXPECT_DOUBLE_EQ (MachineStatus.motorPos[1].load(), 2.0);

    auto probing = record (MotionCmd::typeMoveLine);
    probing.move.probeKind = 2;
    engine->ExecuteSample (1, &probing, at);
    EXPECT_EQ (fake->lastMoveCode.load(), 0x42);
}

TEST_F (EngineRecords, PointCommentsReadAxisWordsUntilAnUnknownLetter)
{
    auto point = record (MotionCmd::typeComment);
    point.comment.kind = 13;
    // Either case is accepted. Q ends the reading, so Z3 is dropped, and axes without a word
    // become NaN, since 0 would be a real coordinate.
    std::strcpy (point.comment.text, "X1 y2 Q5 Z3");
    engine->ExecuteRecord (1, &point, nullptr, 0);
    ASSERT_EQ (engine->GetPointList().GetCount(), 1);
    const POSITION p = engine->GetPointList().GetVertex (0)->end;
    EXPECT_DOUBLE_EQ (p[0], 1.0);
    EXPECT_DOUBLE_EQ (p[1], 2.0);
    for (int i = 2; i < 9; ++i)
        EXPECT_TRUE (std::isnan (p[i])) << i;
}

TEST_F (EngineRecords, TheSinkRefusesWithThreeFreeSlots)
{
    engine->GetRing().Init (32);
    auto r = record (MotionCmd::typeMoveLine);
    // A ring of 32 has 31 usable slots, so 27 records leave 4. AddCmd accepts at 4 free and
    // refuses with 0 at 3.
    for (int i = 0; i < 27; ++i)
        ASSERT_TRUE (engine->GetRing().Push (r));
    ASSERT_EQ (engine->GetRing().GetFreeCount(), 4);
    EXPECT_EQ (engine->AddCmd (&r), 1);
    EXPECT_EQ (engine->GetRing().GetFreeCount(), 3);
    EXPECT_EQ (engine->AddCmd (&r), 0);
    // A null or default-made record returns 1 even now but stores nothing, so a result of 1 does
    // not prove that a record was queued.
    EXPECT_EQ (engine->AddCmd (nullptr), 1);
    MotionCmd::Data empty;
    EXPECT_EQ (engine->AddCmd (&empty), 1);
    EXPECT_EQ (engine->GetRing().GetFreeCount(), 3);
}
