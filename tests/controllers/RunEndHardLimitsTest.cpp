// The hard limits that a run switches off (M11P0 around a touch) are on again
// when the run ends, however it ends, on the probing simulator (which keeps
// the state last asked for).

#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

using CorvantixTest::ProbingMachine;

namespace
{
enum class HowItEnds { itsEnd, noTrip, stop, emergencyStop };

struct HardLimitsCase
{
    const char* code;
    HowItEnds end;
};

class RunEndHardLimits : public ::testing::TestWithParam<HardLimitsCase>
{
};

void PrintTo (const HardLimitsCase& c, std::ostream* out)
{
    const char* ends[] = { "its end", "a touch that finds nothing", "Stop", "the emergency stop" };
    *out << "ended by " << ends[(int) c.end];
}
}

TEST_P (RunEndHardLimits, AreOnAgainAfterTheRun)
{
    const HardLimitsCase& c = GetParam();
    ProbingMachine machine (nullptr);
    ASSERT_TRUE (machine.MoveTo ({ 110, 80, -35 }));
    ASSERT_TRUE (machine.Sim().AreHardLimitsOn());

    std::atomic<bool> done { false };
    std::thread operatorHand ([&] {
        if (c.end != HowItEnds::stop && c.end != HowItEnds::emergencyStop)
            return;
        if (! EngineRig::WaitFor ([&] { return done.load() || machine.Sim().GetProbeMoves() > 0; }, 30000) || done.load())
            return;
        if (c.end == HowItEnds::stop)
            machine.Stop();
        else
            machine.EStop (true);
    });
    const auto run = machine.Run (c.code);
    done = true;
    operatorHand.join();
    if (c.end == HowItEnds::emergencyStop)
        machine.EStop (false);

    ASSERT_TRUE (run.ended) << c.code;
    if (c.end == HowItEnds::noTrip)
    {
        ASSERT_EQ (run.alerts.size(), 1u);
        EXPECT_EQ (run.alerts.front(), "Probe was expected to trip.");
    }
    EXPECT_TRUE (machine.Sim().AreHardLimitsOn()) << c.code;
}

INSTANTIATE_TEST_SUITE_P (Ends, RunEndHardLimits, ::testing::Values (
    HardLimitsCase { "M11P0\nG53 G38.2 Z-60 F3000\nM11P1", HowItEnds::noTrip },
    HardLimitsCase { "M11P0\nG53 G38.2 Z-60 F600\nM11P1", HowItEnds::stop },
    HardLimitsCase { "M11P0\nG53 G38.2 Z-60 F600\nM11P1", HowItEnds::emergencyStop },
    // A run that ends with the hard limits off: switching them off is the
    // operator's Hard Limits command, not a program's.
    HardLimitsCase { "M11P0\nG1 X0 F3000\nG1 X1\nM30", HowItEnds::itsEnd }));
