// Probing moves against the soft limits, end to end on the probing simulator:
// a touch that finds nothing stops at an enabled soft limit and ends as a probe
// that did not trip; with the soft limits off it runs to its programmed end.
// The machine's Z travel is limited to -150 mm (ProbingMachine); the world is
// empty, so no probe ever trips.

#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using CorvantixTest::ProbingMachine;

namespace
{
constexpr double resolution = 0.002;    // mm: two motor steps

struct SoftLimitProbeCase
{
    const char* name;
    const char* code;
    bool softLimitsOn;
    const char* alert;      ///< the one alert expected, or null for none
    double endZ;            ///< where the machine stands afterwards (mm)
};

const SoftLimitProbeCase softLimitProbeCases[] = {
    { "G38.2 stops at the limit", "G53 G38.2 Z-200 F3000\nG53 G0 Z-100", true, "Probe was expected to trip.", -150 },
    { "G38.4 stops at the limit", "G53 G38.4 Z-200 F3000\nG53 G0 Z-100", true, "Probe was expected to trip.", -150 },
    { "G38.3 stops at the limit and the program goes on", "G53 G38.3 Z-200 F3000\nG91 G0 X1 Z1\nG90", true, nullptr, -149 },
    { "incremental G38.2 stops at the limit", "G91 G38.2 Z-60 F3000\nG90", true, "Probe was expected to trip.", -150 },
    { "G38.2 with the soft limits off runs to its end", "G53 G38.2 Z-200 F3000\nG53 G0 Z-100", false,
      "Probe was expected to trip.", -200 },
    { "G38.2 within the limits is unchanged", "G53 G38.2 Z-145 F3000\nG53 G0 Z-100", true,
      "Probe was expected to trip.", -145 },
};

class ProbeAtSoftLimit : public ::testing::TestWithParam<SoftLimitProbeCase>
{
};

void PrintTo (const SoftLimitProbeCase& c, std::ostream* out)
{
    *out << c.name;
}
}

TEST_P (ProbeAtSoftLimit, StopsThereAsAProbeThatDidNotTrip)
{
    const SoftLimitProbeCase& c = GetParam();
    ProbingMachine machine (nullptr);
    machine.Settings().softLimitsIgnore = c.softLimitsOn ? 0 : 3;
    machine.ApplySettings();
    ASSERT_TRUE (machine.MoveTo ({ 100, 100, -140 }));

    const auto run = machine.Run (c.code);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    if (c.alert != nullptr)
    {
        ASSERT_EQ (run.alerts.size(), 1u) << (run.alerts.empty() ? juce::String ("no alert") : run.alerts.front());
        EXPECT_EQ (run.alerts.front(), c.alert);
    }
    else
    {
        EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    }
    EXPECT_EQ (machine.Sim().GetProbeMoves(), 1);
    EXPECT_NEAR (machine.Position().z, c.endZ, resolution);
}

INSTANTIATE_TEST_SUITE_P (Probing, ProbeAtSoftLimit, ::testing::ValuesIn (softLimitProbeCases),
                          [] (const ::testing::TestParamInfo<SoftLimitProbeCase>& info) { return std::to_string (info.index); });

TEST (ProbeAtSoftLimitSwitchSearch, G38OneStillSeeksTheSwitchPastTheLimit)
{
    // The switch search is how homing finds the switch, which lies at or beyond
    // the soft limits: it is not clipped (here no switch is met, so it ends
    // with the error only after passing the limit; the operator stops it).
    ProbingMachine machine (nullptr);
    ASSERT_TRUE (machine.MoveTo ({ 100, 100, -140 }));
    std::thread stopper ([&] {
        EngineRig::WaitFor ([&] { return machine.Position().z < -155.0; }, 20000);
        machine.Stop();
    });
    const auto run = machine.Run ("G53 G38.1 Z-1 F3000");
    stopper.join();
    ASSERT_TRUE (run.ended);
    EXPECT_LT (machine.Position().z, -155.0) << "past the soft limit";
}
