// The simulator controller: ring and buffer accounting, real-time cycles,
// the backlash model, spindle, outputs, dwell, emergency stop, I/O groups.

#include "controllers/engine/EngineRig.h"

#include "controllers/ControllerSim.h"
#include "controllers/MachineStatusData.h"
#include "controllers/SimCycleClock.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using EngineRig::WaitFor;

    const int32_t origin[9] = {};

    /** A simulator on settings of its own, with the engine's control block. */
    class Sim : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = CorvantixTest::SettingsFrom();
            settings->cycleTime = 0.001;
            for (int i = 0; i < 9; ++i)
            {
                settings->motorStepsPerUnit[i] = 100.0;
                settings->simPosition[i] = 0.0;
                settings->simBacklash[i] = 0.0;
                settings->motorBacklashSteps[i] = 0.0;
            }
            MachineStatus.Reset();
            sim = std::make_unique<ControllerSim> (settings.get());
            sim->SetControlBlock (&block);
        }
        void TearDown() override
        {
            sim.reset();
            MachineStatus.Reset();
        }

        void Drain() { ASSERT_TRUE (WaitFor ([this] { return sim->GetQueuedCount() == 0; })); }

        MotionControlBlock block;
        std::unique_ptr<SettingsStruct> settings;
        std::unique_ptr<ControllerSim> sim;
    };
}

TEST (SimClock, OnlyWholePeriodsBeyondTheFirstAreProcessed)
{
    SimCycleClock clock;
    EXPECT_EQ (clock.Advance (1000, 1), 0);
    EXPECT_EQ (clock.Advance (1001, 1), 0) << "exactly one period unaccounted";
    EXPECT_EQ (clock.Advance (1002, 1), 2);
    EXPECT_EQ (clock.Advance (1002, 1), 0);
    EXPECT_EQ (clock.Advance (1010, 1), 8) << "time a dwell held up is spent at once";
    EXPECT_EQ (clock.Advance (1011, 5), 0) << "a new period starts counting afresh";
    EXPECT_EQ (clock.Advance (1022, 5), 2);
}

TEST_F (Sim, BufferAccountingAndAFullRing)
{
    // The thread is not running, so nothing is consumed.
    EXPECT_EQ (sim->Synchronize (0, 1), 1);
    EXPECT_EQ (MachineStatus.buffAvail.load(), 6);
    EXPECT_EQ (MachineStatus.buffEmpty.load(), 0);
    EXPECT_DOUBLE_EQ (MachineStatus.buffUtil.load(), 1.0 / 7.0);
    for (int i = 1; i < 7; ++i)
        sim->Synchronize (i, 1);
    EXPECT_EQ (MachineStatus.buffAvail.load(), 0);
    EXPECT_DOUBLE_EQ (MachineStatus.buffUtil.load(), 1.0);
    sim->Synchronize (7, 1);
    sim->Synchronize (8, 1);
    EXPECT_EQ (sim->GetQueuedCount(), 9);
    EXPECT_EQ (sim->Synchronize (9, 1), 0) << "a tenth command is refused";
    EXPECT_EQ (sim->GetQueuedCount(), 9);
}

TEST_F (Sim, EveryCommandTakenFreesItsPlaceForTheEngineAtOnce)
{
    // The engine tops up the buffer from the free places the simulator
    // publishes: a place must show the moment its command is taken, not at
    // the next Update, and a wait for space ends then.
    ASSERT_TRUE (sim->Open());
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ (sim->Synchronize (i, 1), 1);
    EXPECT_EQ (MachineStatus.buffAvail.load(), 0);
    EXPECT_TRUE (sim->WaitForBufferSpace (5000));
    ASSERT_TRUE (WaitFor ([this] { return sim->GetExecutedCount() >= 3; }));
    const int64_t taken = sim->GetExecutedCount();
    EXPECT_GE (MachineStatus.buffAvail.load(), (int32_t) taken - 1);
    Drain();
    EXPECT_EQ (MachineStatus.buffAvail.load(), 7);
    // The empty buffer shows with the position its last command reached.
    EXPECT_EQ (MachineStatus.buffEmpty.load(), 0);
    sim->Update (0);
    EXPECT_EQ (MachineStatus.buffEmpty.load(), 1);
}

TEST_F (Sim, AnEmptyBufferIsCountedWithTheTimeItWasFound)
{
    // A benchmark lays the moments beside the times the machine was held up,
    // so each one comes with when it was found; a reset forgets both. On a
    // loaded machine the thread may wake late, and the end of the queue is
    // then its own delay (a late cycle), not an empty moment: such a try is
    // made again.
    ASSERT_TRUE (sim->Open());
    const double before = juce::Time::getMillisecondCounterHiRes();
    for (int attempt = 0; attempt < 20 && sim->GetEmptyBufferCount() == 0; ++attempt)
    {
        const int64_t judged = sim->GetEmptyBufferCount() + sim->GetLateCycleCount();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ (sim->Synchronize (3 * attempt + i, 1), 1);
        ASSERT_TRUE (WaitFor ([&] { return sim->GetEmptyBufferCount() + sim->GetLateCycleCount() > judged; }));
        Drain();
    }
    const int64_t counted = sim->GetEmptyBufferCount();
    ASSERT_GE (counted, 1);
    const double after = juce::Time::getMillisecondCounterHiRes();
    const std::vector<double> times = sim->GetEmptyBufferTimes();
    ASSERT_GE ((int64_t) times.size(), counted) << "every moment counted has its time";
    for (double t : times)
    {
        EXPECT_GE (t, before);
        EXPECT_LE (t, after);
    }

    sim->ResetCounters();
    EXPECT_EQ (sim->GetEmptyBufferCount(), 0);
    EXPECT_TRUE (sim->GetEmptyBufferTimes().empty());
}

TEST_F (Sim, BacklashIsTakenUpBeforeTheMotorMoves)
{
    settings->simBacklashEnabled = 1;
    settings->motorBacklashType = 0;
    settings->motorBacklashSteps[0] = 0.2;      // 20 steps
    ASSERT_TRUE (sim->Open());

    int32_t t[9] = {};
    t[0] = -50;
    sim->Move (0, 1, t, 10.0f, 100.0f, nullptr, 18);
    Drain();
    EXPECT_DOUBLE_EQ (sim->GetMotorSteps (0), -30.0);
    EXPECT_DOUBLE_EQ (sim->GetTakeUp (0), 20.0);
    t[0] = 0;
    sim->Move (1, 2, t, 10.0f, 100.0f, nullptr, 18);
    Drain();
    EXPECT_DOUBLE_EQ (sim->GetMotorSteps (0), 0.0);
    EXPECT_DOUBLE_EQ (sim->GetTakeUp (0), 0.0);

    // Set position: mask 0 changes nothing, all nine bits clear every take-up.
    t[0] = -50;
    sim->Move (2, 3, t, 10.0f, 100.0f, nullptr, 18);
    sim->SetPosition (3, 4, 0, origin);
    Drain();
    EXPECT_DOUBLE_EQ (sim->GetTakeUp (0), 20.0);
    int32_t p[9] = { 7, 8, 9 };
    sim->SetPosition (4, 5, 0x1FF, p);
    Drain();
    EXPECT_DOUBLE_EQ (sim->GetTakeUp (0), 0.0);
    EXPECT_DOUBLE_EQ (sim->GetMotorSteps (1), 8.0);
    sim->Update (0);
    EXPECT_DOUBLE_EQ (settings->simPosition[2], 9.0) << "the position survives a restart";
    sim->Close();

    // Opened again, the machine stands where it was left.
    ControllerSim again (settings.get());
    ASSERT_TRUE (again.Open());
    EXPECT_DOUBLE_EQ (MachineStatus.motorPos[0].load(), 7.0 / 100.0);
    again.Close();
}

TEST_F (Sim, SpindleRestartsAndSpeedOutputs)
{
    settings->spindlePinCW = 1;
    settings->spindlePinCCW = 2;
    settings->spindleMode = 0;
    settings->spindlePinSpeed = 6;
    settings->spindleFreqMode = 2;      // RC servo
    settings->spindleRCLo = 1000;
    settings->spindleRCHi = 2000;
    settings->spindleSpeedMin = 100;
    settings->spindleSpeedMax = 10000;
    ASSERT_TRUE (sim->Open());

    sim->Spindle (0, 1, -1, 3000.0f, 0);
    sim->SpindleCmd (1, 2, 1, 0.0f, 0);
    Drain();
    sim->Update (0);
    EXPECT_EQ (MachineStatus.spindleDir.load(), 0);
    sim->SpindleCmd (2, 3, 4, 0.0f, 0);
    Drain();
    sim->Update (0);
    EXPECT_EQ (MachineStatus.spindleDir.load(), -1);
    EXPECT_DOUBLE_EQ (MachineStatus.spindle.load(), -3000.0);
    EXPECT_EQ (MachineStatus.outputs.load() & 3u, 2u) << "CCW pin on, CW pin off";
    sim->SpindleCmd (3, 4, 1, 0.0f, 0);
    sim->SpindleCmd (4, 5, 5, 0.0f, 0);
    Drain();
    sim->Update (0);
    EXPECT_EQ (MachineStatus.spindleDir.load(), 1);

    // Direction 0 at or below the minimum in RC-servo mode: 50 Hz at RCLo / 200.
    sim->Spindle (5, 6, 0, 50.0f, 1);
    sim->Update (0);
    EXPECT_EQ (MachineStatus.pwm[5].freq.load(), 500u);
    EXPECT_EQ (MachineStatus.pwm[5].duty.load(), 5000u);

    EXPECT_DOUBLE_EQ (ControllerSim::MeasureSpindle (15.0), 15.0);
    for (int i = 0; i < 50; ++i)
    {
        const double m = ControllerSim::MeasureSpindle (3000.0);
        EXPECT_GE (m, 2995.0);
        EXPECT_LE (m, 3004.99 + 1e-9);
    }
}

TEST_F (Sim, OutputsAndExtensionWords)
{
    ASSERT_TRUE (sim->Open());
    sim->Output (0, 1, 0, 5, 1);
    sim->Update (0);
    EXPECT_EQ (MachineStatus.outputs.load(), 5u);
    sim->Output (1, 2, 33, 1, 1);
    sim->Output (2, 3, 2, 1, 1);
    sim->Output (3, 4, 1, 0, 1);
    sim->Update (0);
    EXPECT_EQ (MachineStatus.outputs.load(), 6u);

    const uint32_t word = 0xA5;
    sim->ExtOut (4, 5, 1, 0, reinterpret_cast<const uint8_t*> (&word), 4, 0, 0);
    const uint32_t one = 1;
    sim->ExtOut (5, 6, 2, 3, reinterpret_cast<const uint8_t*> (&one), 4, 0, 0);
    sim->ExtOut (6, 7, 3, 0, reinterpret_cast<const uint8_t*> (&one), 4, 0, 0);
    Drain();
    sim->Update (0);
    EXPECT_EQ (MachineStatus.extOut[0].load(), 0xA5u);
    EXPECT_EQ (MachineStatus.extOut[1].load(), 4u);

    int32_t states[32], scale[32];
    EXPECT_EQ (sim->GetIOGroupState (100, states, scale), 7);
    EXPECT_EQ (sim->GetIOGroupState (99, states, scale), 0);
    IOGroupInfo info;
    ASSERT_TRUE (sim->GetIOGroup (2, info));
    EXPECT_EQ (info.caption, "PWM");
    EXPECT_EQ (info.entries[0].kind, IOGroupInfo::entryPwmIndicator);
    EXPECT_EQ (info.entries[2].kind, IOGroupInfo::entryLineBreak);
    EXPECT_FALSE (sim->GetIOGroup (12, info));
}

TEST_F (Sim, DwellDelaysWhatFollowsAndAnEmergencyStopEndsIt)
{
    ASSERT_TRUE (sim->Open());
    const auto start = std::chrono::steady_clock::now();
    sim->Delay (0, 1, 0.4);
    sim->Output (1, 2, 1, 1, 0);
    ASSERT_TRUE (WaitFor ([this] { sim->Update (0); return (MachineStatus.outputs.load() & 1u) != 0; }));
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (390));

    sim->Delay (2, 3, 10.0);
    sim->Output (3, 4, 2, 1, 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto stopAt = std::chrono::steady_clock::now();
    sim->SetEStop (1);
    EXPECT_EQ (sim->GetQueuedCount(), 0) << "the ring is emptied";
    EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestImmediateStop);
    EXPECT_EQ (sim->Output (5, 6, 3, 1, 0), 1) << "queued nothing, answered 1";
    EXPECT_EQ (sim->GetQueuedCount(), 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    sim->Update (0);
    EXPECT_EQ (MachineStatus.outputs.load() & 6u, 0u) << "nothing queued behind the dwell ran";
    sim->Close();
    EXPECT_LT (std::chrono::steady_clock::now() - stopAt, std::chrono::milliseconds (1000)) << "the dwell ended";
}

TEST_F (Sim, ASpindleStoppedByAnEmergencyStopRunsDownWhileTheThreadRests)
{
    // At rest the thread sleeps without a time limit: the spindle the
    // emergency stop's events switch off must wake it, or its reading would
    // stay at the old speed.
    settings->spindlePinCW = 1;
    settings->eventEStopSpindle = 1;
    ASSERT_TRUE (sim->Open());
    sim->Spindle (0, 1, 1, 500.0f, 0);
    ASSERT_TRUE (WaitFor ([this] {
        sim->Update (0);
        return MachineStatus.ctrlSpindleDir.load() == 1 && sim->GetIdleUpdateMs() == ControllerCls::idleUpdateSelfReported;
    })) << "the reading reaches the speed and the thread rests";

    block.RequestImmediateStop();
    ASSERT_TRUE (block.SettleWhileIdle());
    ASSERT_EQ (block.GetControlRequest(), MotionControlBlock::requestStopped);
    EXPECT_TRUE (WaitFor ([this] {
        sim->Update (0);
        return MachineStatus.ctrlSpindleDir.load() == 0 && MachineStatus.ctrlSpindleRpm.load() == 0.0;
    }));
    EXPECT_EQ (MachineStatus.spindleDir.load(), 0);
    EXPECT_EQ (MachineStatus.outputs.load() & 1u, 0u) << "CW pin off";
    sim->Close();
}
