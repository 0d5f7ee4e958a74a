// The built-in G-code texts as texts: which numbers have one, their form, the
// shared pieces every measuring subroutine is made of, the probe check block,
// and that a profile's own script file replaces a built-in text.

#include "handlers/scripts/BuiltInScripts.h"

#include "controllers/MachineStateCls.h"
#include "controllers/engine/EngineRig.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/exec/PositionCollectorCls.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsStruct.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using Points = std::vector<struct Interpreter::PositionCollectorCls::Point>;

// The subroutine numbers that the text test and the preview-tool test loop over. A new subroutine
// has to be added here as well as to the count of 22 further down, or those two tests pass it by.
const int libraryNumbers[] = { 100, 101, 102, 103, 108, 109, 110, 120, 121, 122, 130,
                               131, 135, 140, 145, 150, 155, 160, 165, 190, 191, 192 };

// Blank lines inside the text stay as empty strings, but a final line feed adds no entry: A, a
// blank line and B, each ended by a line feed, give three. The line counts below depend on this.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    return lines;
}

std::string trimmed (const std::string& s)
{
    // Only leading spaces go; tabs and trailing spaces stay and count in a comparison. A line of
    // nothing but spaces becomes the empty string.
    const auto first = s.find_first_not_of (' ');
    return first == std::string::npos ? std::string() : s.substr (first);
}

TEST (BuiltInScriptTexts, OnlyM2ToM6HaveAScript)
{
    for (int n : { -1, 0, 1, 7, 8, 9, 30, 100 })
    {
        EXPECT_TRUE (Corvantix::GetMCodeScriptUtf8 (n).empty()) << n;
        EXPECT_TRUE (Corvantix::GetMCodeScript (n).isEmpty()) << n;
    }
    EXPECT_EQ (Corvantix::GetMCodeScriptUtf8 (2), "M2\n");
    EXPECT_EQ (Corvantix::GetMCodeScriptUtf8 (3),
               "(print,Start spindle CW)\nM3\nO<Corvantix> if [#<_spindle_delay_start> GT 0]\n"
               "  G04 P#<_spindle_delay_start>\nO<Corvantix> endif\n");
    EXPECT_EQ (Corvantix::GetMCodeScriptUtf8 (5),
               "(print,Stop spindle)\nM5\nO<Corvantix> if [#<_spindle_delay_stop> GT 0]\n"
               "  G04 P#<_spindle_delay_stop>\nO<Corvantix> endif\n");
    for (int n = 2; n <= 6; ++n)
        EXPECT_EQ (Corvantix::GetMCodeScript (n).toStdString(), Corvantix::GetMCodeScriptUtf8 (n));

    // The tool change begins with the sensor check, before its preamble.
    const auto m6 = linesOf (Corvantix::GetMCodeScriptUtf8 (6));
    // Guards the indexing below. The sensor check takes entries 0 to 3, so the preamble's M73 is
    // entry 4.
    ASSERT_GT (m6.size(), 20u);
    EXPECT_EQ (m6[0].rfind ("O<Corvantix> if [", 0), 0u);
    EXPECT_EQ (m6[1], "  (msg,Sensor is not configured)");
    EXPECT_EQ (m6[4], "M73");
    EXPECT_EQ (m6[5], "G17 G90 G91.1 G90.2 G08 G15 G94");
}

TEST (BuiltInScriptTexts, TheLibraryHasTwentyTwoNumberedSubroutines)
{
    int found = 0;
    for (int n = -5; n <= 1000; ++n)
    {
        // Both outputs start with a marker text, so that a lookup of an unknown number can be seen
        // to leave the caller's string alone.
        juce::String name ("unchanged");
        std::string narrow ("unchanged");
        const bool known = Corvantix::GetSubroutineName (n, name);
        EXPECT_EQ (Corvantix::GetSubroutineNameUtf8 (n, narrow), known ? 1 : 0);
        // The name lookup and the text builder must agree on which numbers exist: a name without a
        // text, or a text without a name, fails here.
        EXPECT_EQ (Corvantix::BuildSubroutineScript (n).empty(), ! known) << n;
        EXPECT_EQ (Corvantix::GetSubroutineScript (n).toStdString(), Corvantix::BuildSubroutineScript (n));
        if (! known)
        {
            EXPECT_EQ (name, "unchanged");
            EXPECT_EQ (narrow, "unchanged");
            continue;
        }
        ++found;
        EXPECT_EQ (name.toStdString(), narrow);
    }
    EXPECT_EQ (found, 22);

    juce::String name;
    ASSERT_TRUE (Corvantix::GetSubroutineName (191, name));
    EXPECT_EQ (name, "Measure Surface Angle 3");
    ASSERT_TRUE (Corvantix::GetSubroutineName (140, name));
    EXPECT_EQ (name, "Measure Inside Corner");
}

TEST (BuiltInScriptTexts, EachSubroutineHasItsNumberLineAndReturns)
{
    for (int n : libraryNumbers)
    {
        const std::string text = Corvantix::BuildSubroutineScript (n);
        std::string name;
        ASSERT_EQ (Corvantix::GetSubroutineNameUtf8 (n, name), 1);
        // For 140 this is "o140 ;Measure Inside Corner" with its line feed, so number, separator
        // and name are checked together.
        const std::string numberLine = "o" + std::to_string (n) + " ;" + name + "\n";
        // The two result reports begin directly with their first statement.
        if (n == 102 || n == 103)
            EXPECT_NE (text.rfind ("o", 0), 0u) << n;
        else
            EXPECT_EQ (text.rfind (numberLine, 0), 0u) << n << ": " << text.substr (0, 40);
        // With fewer than four characters the unsigned subtraction below would wrap and substr
        // would throw.
        ASSERT_GE (text.size(), 4u);
        EXPECT_EQ (text.substr (text.size() - 4), "M99\n") << n;
    }
}

/** The writers' text, and where it stands in a subroutine, compared line by
    line with the indentation of the block it stands in taken off. */
bool containsPiece (const std::vector<std::string>& lines, const std::string& piece, size_t& at, bool here = false)
{
    // Tries each start from at on, or only at itself when here is set, and stops where the piece
    // would run past the last line. On a match, at moves to the line after the piece, so a second
    // call looks only further down; without one it stays as it was. A blank line that ends the
    // piece is part of the match.
    const auto want = linesOf (piece);
    for (size_t i = at; i + want.size() <= lines.size() && (! here || i == at); ++i)
    {
        bool same = true;
        for (size_t k = 0; k < want.size() && same; ++k)
            same = trimmed (lines[i + k]) == trimmed (want[k]);
        if (same)
        {
            at = i + want.size();
            return true;
        }
    }
    return false;
}

TEST (BuiltInScriptTexts, MeasuringSubroutinesAreMadeOfTheSharedPieces)
{
    std::ostringstream preamble;
    Corvantix::WriteScriptPreamble (preamble);
    EXPECT_EQ (preamble.str(), "M73\nG08 G15 G94\nM50P0\nM55P0\nM56P0\nM57P0\nM10P1\n\n");

    std::ostringstream check;
    Corvantix::WriteProbeCheckCall (check, "Measure Inside Corner", "1");
    EXPECT_EQ (check.str(), "G65 P109 Q1\no<chk> if[NOTEXISTS[#<_return>]]\n  (msg,Probe error: Measure Inside Corner)\n"
                            "  M2\no<chk> endif\n\n");
    std::ostringstream call;
    Corvantix::WriteProbeCall (call, "Measure Inside Corner", "#<axis>", "#<dir>", "1");
    EXPECT_EQ (call.str(), "G65 P110 H#<axis> E#<dir> R1\no<chk> if[NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]]\n"
                           "  (msg,Measure error: Measure Inside Corner)\n  M2\no<chk> endif\n\n");

    // Every measuring subroutine checks the probe first, then measures after
    // its preamble, and each guarded touch is the writer's text.
    for (int n : { 130, 131, 135, 140, 145, 150, 155, 160, 165, 190, 191, 192 })
    {
        std::string name;
        Corvantix::GetSubroutineNameUtf8 (n, name);
        const auto lines = linesOf (Corvantix::BuildSubroutineScript (n));
        std::ostringstream first, pre;
        Corvantix::WriteProbeCheckCall (first, name, "1");
        Corvantix::WriteScriptPreamble (pre);
        size_t at = 0;
        EXPECT_TRUE (containsPiece (lines, first.str(), at)) << n;
        EXPECT_EQ (at, 7u) << n << ": the probe check follows the number line";
        EXPECT_TRUE (containsPiece (lines, pre.str(), at)) << n;

        int touches = 0;
        for (size_t i = at; i < lines.size(); ++i)
        {
            const std::string line = trimmed (lines[i]);
            if (line.rfind ("G65 P110 ", 0) != 0)
                continue;
            // H, E and R as the line gives them; the rest must be the writer's.
            const auto h = line.find (" H"), e = line.find (" E"), r = line.find (" R");
            // The letters are looked for with the space before them. In G65 P110 H#<axis> E#<dir>
            // R1 the pieces cut out are #<axis>, #<dir> and 1, and the writer gets them back to
            // build the text to compare with.
            ASSERT_TRUE (h != std::string::npos && e != std::string::npos && r != std::string::npos) << line;
            std::ostringstream guarded;
            Corvantix::WriteProbeCall (guarded, name, line.substr (h + 2, e - h - 2), line.substr (e + 2, r - e - 2),
                                       line.substr (r + 2));
            // A copy, because containsPiece moves it past the match while the loop must go on from
            // its own line. The last argument ties the match to this very line, so that a correct
            // touch further down cannot stand in for it.
            size_t from = i;
            EXPECT_TRUE (containsPiece (lines, guarded.str(), from, true)) << n << ": " << line;
            ++touches;
        }
        // Without a touch the loop above would check nothing and still pass.
        EXPECT_GT (touches, 0) << n;
    }
}

TEST (BuiltInScriptTexts, ProbeCheckBlockInBothForms)
{
    const juce::String pins = "o<chk> if[[#<_probe_pin_1> EQ 0] AND [#<_probe_pin_2> EQ 0]]\n"
                              "  (msg,Probe pin is not configured)\n  M2\no<chk> endif\n\n";
    const juce::String tool = "o<chk> if [[#<_probe_use_tooltable> GT 0] AND [#<_tool_isprobe_num|#<_current_tool>>] EQ 0]\n"
                              "  (msg,Current tool is not probe)\n  M2\no<chk> endif\n\n";
    EXPECT_EQ (Corvantix::GetProbeCheckScript (false), pins);
    EXPECT_EQ (Corvantix::GetProbeCheckScript (true), pins + tool);
}

//==============================================================================
/** The File/Open preview of a program over the settings record, with the
    built-in texts and the profile folder the test gives. */
class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before anything here writes to the shared settings record. TearDown copies it
        // back, so a test's changes do not reach the tests after it.
        saved = std::make_unique<SettingsStruct> (MySettings);
        MyGlobals.ReadSettings();
        Interpreter::BuildCodeRowIndexes();
    }
    void TearDown() override { MySettings = *saved; }

    /** The points of the preview, or none when it failed. */
    Points Load (const std::string& text)
    {
        // Machine, evaluator, program and collector are made anew for each load. Two loads in one
        // test share only the settings record, the profile folder and the built-in scripts.
        MachineStateCls machine;
        Corvantix::ExpressionUtils::Evaluator evaluator;
        Interpreter::ProgramCls program;
        EngineRig::PrepareProgram (program, machine, evaluator);
        program.ApplySettings (profile.Folder().getFullPathName().toWideCharPointer(), MySettings);
        program.SetBuiltInScripts (&scripts);
        Interpreter::PositionCollectorCls collector;
        program.LoadMemory (nullptr, nullptr, &collector, false, text.data(), (int) text.size(), L"test.nc", true);
        // The points may be read only after this wait, as the load need not be finished when
        // LoadMemory returns.
        EXPECT_TRUE (program.WaitForLoad (20000));
        EXPECT_TRUE (program.success) << program.messages.GetMessage();
        return collector.GetPoints();
    }

    static bool reaches (const Points& points, int axis, double value)
    {
        // Looks at one axis only, 0 for X, 1 for Y and 2 for Z, and is satisfied by a single point
        // anywhere on the path, whatever the other axes hold.
        for (const auto& p : points)
            if (std::fabs (p.position[axis] - value) < 1e-9)
                return true;
        return false;
    }

    std::unique_ptr<SettingsStruct> saved;
    CorvantixTest::TempFolder profile;
    Corvantix::BuiltInScriptSource scripts;
};

TEST_F (Preview, AProfileScriptFileReplacesTheBuiltInText)
{
    const std::string program = "G21 G90\nM5\nG65 P190\nG0 Z3\nM30\n";
    // Built in: M5 does not move, and Surface Height in a preview does not
    // probe: its probe check leaves no result and the program ends there.
    auto points = Load (program);
    EXPECT_FALSE (reaches (points, 0, 7.0));
    EXPECT_FALSE (reaches (points, 2, 3.0));

    ASSERT_TRUE (profile.File ("Scripts").createDirectory());
    // Each move leaves its mark on an axis of its own: X7 can come only from the profile's M5, Y9
    // only from its o190, and Z3 only from the main program after the call. The last one needs the
    // M99, which returns to the caller.
    ASSERT_TRUE (profile.File ("Scripts/M5.gcode").replaceWithText ("G0 X7\n"));
    ASSERT_TRUE (profile.File ("Scripts/o190.gcode").replaceWithText ("G0 Y9\nM99\n"));
    points = Load (program);
    EXPECT_TRUE (reaches (points, 0, 7.0)) << "the profile's M5";
    EXPECT_TRUE (reaches (points, 1, 9.0)) << "the profile's o190";
    EXPECT_TRUE (reaches (points, 2, 3.0));
}

TEST_F (Preview, AToolChangeWithAnUnconfiguredSensorDoesNotStopThePreview)
{
    // Tool change and tool measuring are on while both probe pins are 0, so measuring is wanted
    // with no pin to do it. X10 comes after the first change and Y5 after the second, so reaching
    // both shows that neither ended the program.
    MySettings.tcEnable = 1;
    MySettings.tcToolMeasure = 1;
    MySettings.probePin[0] = MySettings.probePin[1] = 0;
    const auto points = Load ("G21 G90\nT1 M6\nG0 X10\nT2 M6\nG0 Y5\nM30\n");
    EXPECT_TRUE (reaches (points, 0, 10.0));
    EXPECT_TRUE (reaches (points, 1, 5.0)) << "both tool changes are previewed as plain M6";
}

//==============================================================================
TEST (BuiltInScriptTexts, EveryScriptRunsInThePreviewToolWithoutError)
{
    // gcode-sim loads each call as File/Open does (a preview) and then runs it
    // against its machine that stands still (the probe never trips there).
    CorvantixTest::TempFolder folder;
    std::vector<std::string> calls;
    // All subroutines get the same set of argument words, whichever of them they read. With the
    // five M-codes this makes 27 calls, and each runs in two modes, 54 runs in all.
    for (int n : libraryNumbers)
        calls.push_back ("G65 P" + std::to_string (n) + " H0 E1 D10 I20 J20 Q1 R1");
    for (int n = 2; n <= 6; ++n)
        calls.push_back ("T1 S1000 M" + std::to_string (n));

    for (const auto& call : calls)
    {
        const juce::File program = folder.File ("program.nc");
        ASSERT_TRUE (program.replaceWithText ("G21 G90\n" + call + "\nG0 X1\nM30\n"));
        for (const char* mode : { "--quiet", "" })
        {
            juce::StringArray command { CorvantixTest::BuiltTool ("gcode-sim").getFullPathName(), "--scripts" };
            // The second mode is no option at all; an empty string must not reach the tool as an
            // argument.
            if (*mode != 0)
                command.add (mode);
            command.add (program.getFullPathName());
            const auto errors = CorvantixTest::RunTool (command, true);
            ASSERT_TRUE (errors.finished) << call;
            EXPECT_EQ (errors.exitCode, 0u) << call << " " << mode << ": " << errors.output;
            EXPECT_TRUE (errors.output.isEmpty()) << call << " " << mode << ": " << errors.output;
        }
    }
}

} // namespace
