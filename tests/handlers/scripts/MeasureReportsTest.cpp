// The subroutines that print: the result reports with the offset commands
// they prepare for the command scripts, the help and the argument list. They
// run on the probing machine because their print and txt comments take effect
// when the engine executes them.

#include "handlers/scripts/BuiltInScripts.h"
#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <memory>

using CorvantixTest::ProbingMachine;

namespace
{
// Runs the printing subroutines on a simulated machine and compares the lines they log, and for
// the reports also the parameters and named texts they leave. Each test gets a new machine, but
// all runs within one test share it, so parameters set or stored by one run are still there for
// the next. Printed relies on this: it runs the set-up first, then the code, and returns the log
// of the second run alone.
class Reports : public ::testing::Test
{
protected:
    void SetUp() override { machine = std::make_unique<ProbingMachine> (&scripts); }
    void TearDown() override { machine.reset(); }

    /** The lines printed by code, without those of the set-up lines before it. */
    juce::StringArray Printed (const std::string& setup, const std::string& code)
    {
        // An empty set-up runs nothing, so the code meets the machine just as the previous call
        // left it.
        if (! setup.empty())
        {
            const auto before = machine->Run (setup);
            EXPECT_TRUE (before.ended);
            // The message after << is evaluated only when the check fails, so front() is not
            // reached on an empty list.
            EXPECT_TRUE (before.alerts.empty()) << before.alerts.front();
        }
        const auto run = machine->Run (code);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns the log.
        EXPECT_TRUE (run.ended);
        EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
        return run.log;
    }

    // Declared before the machine, which holds on to its address, so it is destroyed after it.
    Corvantix::BuiltInScriptSource scripts;
    std::unique_ptr<ProbingMachine> machine;
};

TEST_F (Reports, MeasureResultsXYPrintsThePointAndPreparesBothOffsets)
{
    // With the offset X2 Y1 the point X12.5 Y-3.25 has the work coordinates 12.5 - 2 = 10.5 and
    // -3.25 - 1 = -4.25.
    const std::string setup = "G10 L2 P1 X2 Y1\nG54\n#<_measure_x> = 12.5\n#<_measure_y> = -3.25\n"
                              "#<_operator_x> = 0\n#<_operator_y> = 0";
    auto log = Printed (setup, "G65 P103");
    const juce::String cs (juce::String ((int) machine->Param ("_coordsys")));
    const juce::StringArray expected { "|!  Machine coordinate:", "  X12.5 Y-3.25", "|!  Work coordinate:", "  X10.5 Y-4.25",
                                       "|!  Operator delta:", "  X12.5 Y-3.25", "|!  Set work position:", "  G92.1 X10.5 Y-4.25",
                                       "|!  Set coordinate system " + cs + ":", "  G10 L2 P" + cs + " X12.5 Y-3.25" };
    EXPECT_EQ (log, expected) << log.joinIntoString ("\n");
    // The named texts hold the same commands as the log, without the two blanks the log puts in
    // front.
    EXPECT_EQ (machine->NamedText ("cmd_setworkoffset"), "G92.1 X10.5 Y-4.25");
    EXPECT_EQ (machine->NamedText ("cmd_setcsoffset"), ("G10 L2 P" + cs + " X12.5 Y-3.25").toStdString());
    // The measured point is stored with its sign reversed. On the second run 12.5 and -12.5 cancel
    // out, which gives the X0 below.
    EXPECT_EQ (machine->Param ("_operator_x"), -12.5);
    EXPECT_EQ (machine->Param ("_operator_y"), 3.25);
    EXPECT_EQ (machine->Param ("_coordsys_x"), 2.0) << "a report changes no offset";

    // The same point again: the operator delta is the distance between the two.
    log = Printed ("", "G65 P103");
    ASSERT_GE (log.size(), 6);
    EXPECT_EQ (log[5], "  X0 Y0");
}

TEST_F (Reports, MeasureResultsOfOneAxisTakesTheToolOffsetOff)
{
    const std::string setup = "G43.1 Z5\n#<_measure_z> = -40\n#<_operator_z> = 0";
    const auto log = Printed (setup, "G65 P102 H2 E-1");
    const juce::String cs (juce::String ((int) machine->Param ("_coordsys")));
    // Ten lines are five headings, each followed by its value, so the values stand at the odd
    // indexes.
    ASSERT_EQ (log.size(), 10) << log.joinIntoString ("\n");
    EXPECT_EQ (log[1], "  Z-40");
    EXPECT_EQ (log[5], "  Z-40") << "operator delta";
    // Both prepared commands carry -40 - 5 = -45, while the machine coordinate above stays at the
    // measured -40.
    EXPECT_EQ (log[7], "  G92.1 Z-45");
    EXPECT_EQ (log[9], "  G10 L2 P" + cs + " Z-45");
    EXPECT_EQ (machine->Param ("_operator_z"), 40.0);

    // Without an active tool offset its value is not taken off.
    const auto plain = Printed ("G49\n#<_measure_y> = 7", "G65 P102 H1");
    ASSERT_EQ (plain.size(), 10);
    EXPECT_EQ (plain[1], "  Y7");
    EXPECT_EQ (plain[7], "  G92.1 Y7");
}

TEST_F (Reports, HelpListsTheLibraryOrOneSubroutine)
{
    auto log = Printed ("", "G65 P100");
    // One heading and 22 entries, so index 22 is the last line.
    ASSERT_EQ (log.size(), 23);
    EXPECT_EQ (log[0], "|!Help:");
    EXPECT_EQ (log[1], "  O100; Help");
    EXPECT_EQ (log[14], "  O145; Measure Outside Corner") << "145 before 140";
    EXPECT_EQ (log[15], "  O140; Measure Inside Corner");
    EXPECT_EQ (log[22], "  O192; Measure Surface Angle 5");

    log = Printed ("", "G65 P100 Q140");
    EXPECT_EQ (log, juce::StringArray ({ "|!O140; Measure Inside Corner", "  ;Measures inside corner", "  G65 P140  H0 E+1",
                                         "    ;H - axis number", "    ;E - direction" }));
    // A number the help does not know gives this single line and no list.
    log = Printed ("", "G65 P100 Q104");
    EXPECT_EQ (log, juce::StringArray ({ "|!Unknown" }));
}

TEST_F (Reports, ArgumentListShowsEachLetterInBothForms)
{
    const auto log = Printed ("", "G65 P101 A1.5 H2 Z-3");
    // After the heading comes one line for each argument number from 1 to 26, so the index in the
    // log equals the number. The numbers do not follow the alphabet: H, the eighth letter, is
    // argument 11.
    ASSERT_EQ (log.size(), 27);
    EXPECT_EQ (log[0], "Argument list:");
    EXPECT_EQ (log[1], "  1 = 1.5; A = 1.5");
    EXPECT_EQ (log[11], "  11 = 2; H = 2");
    EXPECT_EQ (log[26], "  26 = -3; Z = -3");
}

} // namespace
