// What a measurement leaves behind when it does not come to its return: the
// measuring scripts store the modal state (M73, the macro call, the user
// M-code) and switch to incremental moves, their own feed mode, the override
// and transformation switches off and the hard limits off around each touch.
// However the run ends (a touch that finds nothing, Stop, the emergency stop)
// the machine must be left in the modes it had before the run.

#include "MeasuringWorld.h"

#include "controllers/ProbingMachine.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "handlers/scripts/CommandScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

using CorvantixTest::ProbingMachine;
namespace W = MeasuringWorld;

namespace
{
// Starts a measurement over empty space, ends it in one of three ways and compares the machine's
// modes before and after. The run blocks the test's thread, so a second thread waits for the first
// probe move and then presses Stop or the emergency stop. The two share only the done flag and the
// machine. Modes is the snapshot taken on both sides, and prepare sets up the machine for the
// chosen measurement and returns the code that starts it. Every ending is combined with every
// measurement.
enum class RunEnd { noTrip, stop, emergencyStop };
enum class Measurement { probeSubroutine, workHeight, toolChangeWithMeasuring };

struct EndStateCase
{
    RunEnd end;
    Measurement measurement;
};

// The result becomes part of the test name, so it may hold only letters, digits and underscores.
// The default branch stands for the last value: a new enumerator without its own case would take
// over that name and produce duplicates.
const char* nameOf (RunEnd e)
{
    switch (e)
    {
        case RunEnd::noTrip: return "NoTrip";
        case RunEnd::stop: return "Stop";
        default: return "EmergencyStop";
    }
}

const char* nameOf (Measurement m)
{
    switch (m)
    {
        case Measurement::probeSubroutine: return "ProbeSubroutine";
        case Measurement::workHeight: return "WorkHeight";
        default: return "ToolChangeWithMeasuring";
    }
}

/** The modes a run must not change when it ends early. */
struct Modes
{
    // These are read from the machine's parameters, the switches below from the program's modal
    // state, and the last two from parameters again.
    double distance, distanceABC, feed;
    bool feedOverride, spindleOverride, pause, thc, transformation, warp, axisMap;
    double machineFeedOverride, machineSpindleOverride;

    bool operator== (const Modes& o) const
    {
        // Exact comparison of the doubles is intended, since a restored mode has to be the same
        // number. A new field must be added here as well, or a change in it goes unnoticed.
        return distance == o.distance && distanceABC == o.distanceABC && feed == o.feed && feedOverride == o.feedOverride
            && spindleOverride == o.spindleOverride && pause == o.pause && thc == o.thc
            && transformation == o.transformation && warp == o.warp && axisMap == o.axisMap
            && machineFeedOverride == o.machineFeedOverride && machineSpindleOverride == o.machineSpindleOverride;
    }
};

// Lets a failed comparison print both snapshots in readable form, each switch under its M-code.
std::ostream& operator<< (std::ostream& out, const Modes& m)
{
    return out << "G" << m.distance << " abc " << m.distanceABC << " feed mode " << m.feed << " M50 " << m.feedOverride
               << " M51 " << m.spindleOverride << " M53 " << m.pause << " M54 " << m.thc << " M55 " << m.transformation
               << " M56 " << m.warp << " M57 " << m.axisMap << " machine overrides " << m.machineFeedOverride << "/"
               << m.machineSpindleOverride;
}

class MeasurementEnd : public ::testing::TestWithParam<EndStateCase>
{
protected:
    void SetUp() override
    {
        machine = std::make_unique<ProbingMachine> (&scripts);
        W::Build (machine->world);
    }
    void TearDown() override { machine.reset(); }

    Modes modes()
    {
        const auto& s = machine->Program().modalState;
        // The values are matched to the fields by position alone. Two switches in the wrong order
        // would still compile and only mislabel the output.
        return { machine->Param ("_distancemode"), machine->Param ("_distancemode_abc"), machine->Param ("_feedmode"),
                 s.feedOverrideEnabled, s.spindleOverrideEnabled, s.pauseEnabled, s.thcEnabled,
                 s.transformationEnabled, s.warpEnabled, s.axisMapEnabled,
                 machine->Param ("_hw_ovrdspeed_enabled"), machine->Param ("_hw_ovrdspindle_enabled") };
    }

    /** The measurement over empty space (no touch ever trips), as the operator starts it. */
    std::string prepare (Measurement m)
    {
        // Changes the settings of the running machine, not just the returned text, so it has to be
        // called before the run starts.
        SettingsStruct& s = machine->Settings();
        switch (m)
        {
            case Measurement::probeSubroutine:
                // H2 with E-1 is a touch along Z in the negative direction.
                return "G65 P110 H2 E-1 Q0 R1 D5 F300";
            case Measurement::workHeight:
                s.workoffUseProbe = 1;
                // The code of this case is the text of a command script, and it is the only one of
                // the three run in script mode.
                machine->scriptMode = true;
                return Corvantix::GetCommandScriptUtf8 (706);
            default:
                // The tool change is described setting by setting, so that the measurement within
                // it does not depend on what the machine starts with.
                s.tcEnable = 1;
                s.tcSkipSame = 1;
                s.tcSpindleCheck = 0;
                s.tcSafeHeightEn = 1;
                s.tcSafeHeight = 0.0;
                s.tcPositionEn = 0;
                s.tcAction = 0;
                s.tcToolMeasure = 1;
                s.tcToolOffEn = 0;
                s.tcAutoReturn = 1;
                s.tcATCEnable = 0;
                // X and Y are the same as the start position of the test, 110 and 80.
                s.tooloffSensorPos[0] = 110;
                s.tooloffSensorPos[1] = 80;
                s.tooloffSensorPos[2] = -100;
                s.tooloffSafeHeight = 0.0;
                s.tooloffRapidHeight = -130.0;
                s.tooloffSpeed = 3000.0;
                s.tooloffSpeedLow = 600.0;
                s.tooloffSwDist = 1.0;
                return "T2 M6";
        }
    }

    Corvantix::BuiltInScriptSource scripts;
    std::unique_ptr<ProbingMachine> machine;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same one as EndStateCase. Failures then read "WorkHeight ended by Stop".
void PrintTo (const EndStateCase& c, std::ostream* out)
{
    *out << nameOf (c.measurement) << " ended by " << nameOf (c.end);
}
}

TEST_P (MeasurementEnd, LeavesTheModesItFound)
{
    const EndStateCase& c = GetParam();
    ASSERT_TRUE (machine->MoveTo ({ 110, 80, -35 }));
    // Absolute moves and every switch the scripts turn off on (M55 to M57 are).
    const auto setUp = machine->Run ("G90 G90.2\nM50P1\nM51P1");
    ASSERT_TRUE (setUp.ended);
    ASSERT_TRUE (setUp.alerts.empty()) << setUp.alerts.front();
    const Modes before = modes();
    // Switches that were already off would be equal before and after even if nothing was restored,
    // so the test goes on only when these four are on.
    ASSERT_TRUE (before.feedOverride && before.transformation && before.warp && before.axisMap) << before;
    const std::string code = prepare (c.measurement);

    // Stop and the emergency stop come while the first touch moves.
    std::atomic<bool> done { false };
    // From here to the join no ASSERT may be added: it would return early and destroy a thread
    // that is still joinable, which terminates the whole program.
    std::thread operatorHand ([&] {
        if (c.end == RunEnd::noTrip)
            return;
        // The wait also ends when the run is over. In that case, or when the time runs out,
        // nothing is pressed, so a stop does not hit a machine that has already finished.
        if (! EngineRig::WaitFor ([&] { return done.load() || machine->Sim().GetProbeMoves() > 0; }, 30000) || done.load())
            return;
        if (c.end == RunEnd::stop)
            machine->Stop();
        else
            machine->EStop (true);
    });
    const auto run = machine->Run (code);
    // Releases the helper thread if no probe move ever came, otherwise the join would last until
    // its wait times out.
    done = true;
    operatorHand.join();
    // Released only after the join, so that it cannot come before the press. The move at the end
    // of the test needs the machine ready again.
    if (c.end == RunEnd::emergencyStop)
        machine->EStop (false);

    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    // Without a probe move the measurement would have ended before the part under test, and equal
    // modes would prove nothing.
    ASSERT_GE (machine->Sim().GetProbeMoves(), 1) << "the touch was made";
    EXPECT_EQ (machine->Sim().GetTrips(), 0);
    if (c.end == RunEnd::noTrip)
    {
        // Only the run that is left to itself has to report the missing touch. For the two stops
        // the alerts are not checked.
        EXPECT_NE (std::find (run.alerts.begin(), run.alerts.end(), juce::String ("Probe was expected to trip.")),
                   run.alerts.end());
    }
    EXPECT_EQ (modes(), before);
    EXPECT_TRUE (machine->Sim().AreHardLimitsOn()) << "the touch's M11P0 is undone";

    // The next program that does not state its distance mode moves as before.
    ASSERT_TRUE (machine->Run ("G53 G0 Z-20").ended);
    // Checks the restored modes by an actual move, besides the parameters compared above.
    EXPECT_NEAR (machine->Position().z, -20, 0.002);
}

// The nine pairs are written out by hand, so a new ending or measurement is tested only once its
// rows are added.
INSTANTIATE_TEST_SUITE_P (AllEnds, MeasurementEnd,
                          ::testing::ValuesIn (std::vector<EndStateCase> {
                              { RunEnd::noTrip, Measurement::probeSubroutine },
                              { RunEnd::stop, Measurement::probeSubroutine },
                              { RunEnd::emergencyStop, Measurement::probeSubroutine },
                              { RunEnd::noTrip, Measurement::workHeight },
                              { RunEnd::stop, Measurement::workHeight },
                              { RunEnd::emergencyStop, Measurement::workHeight },
                              { RunEnd::noTrip, Measurement::toolChangeWithMeasuring },
                              { RunEnd::stop, Measurement::toolChangeWithMeasuring },
                              { RunEnd::emergencyStop, Measurement::toolChangeWithMeasuring },
                          }),
                          [] (const ::testing::TestParamInfo<EndStateCase>& info) {
                              // Gives names such as WorkHeightStop, which must be unique within
                              // the suite.
                              return std::string (nameOf (info.param.measurement)) + nameOf (info.param.end);
                          });
