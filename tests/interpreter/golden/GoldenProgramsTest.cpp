// The golden programs: each program in this folder runs through the gcode-sim
// tool and its output must equal the .expected file beside it (extra tool
// arguments in a .args file); each program in bad/ must fail with the exact
// message its first line states after "; ". A failure prints one line per
// program: the first line that differs, expected against actual.
//
// To add a program: write it, check its records by hand (and, where the dialect
// is standard RS-274, with tools/gcode-sim/compare_rs274.py), then save the
// tool's output as the .expected file.

#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace
{
    const juce::File goldenFolder()
    {
        return juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tests/interpreter/golden");
    }

    const juce::File simTool()
    {
        return CorvantixTest::BuiltTool ("gcode-sim");
    }

    using RunResult = CorvantixTest::ToolRun;

    RunResult runSim (const juce::File& program, bool errorsOnly)
    {
        juce::StringArray args;
        args.add (simTool().getFullPathName());
        const juce::File sidecar = program.withFileExtension ("args");
        if (sidecar.existsAsFile())
        {
            juce::StringArray extra;
            extra.addTokens (sidecar.loadFileAsString(), " \t\r\n", "\"");
            extra.removeEmptyStrings();
            for (int i = 0; i < extra.size(); ++i)
            {
                const bool path = i > 0 && extra[i - 1].startsWith ("--");
                args.add (path ? program.getSiblingFile (extra[i]).getFullPathName() : extra[i]);
            }
        }
        args.add (program.getFullPathName());
        return CorvantixTest::RunTool (args, errorsOnly);
    }

    /** "" when equal, else "line n: expected '...' got '...'". */
    std::string firstDifference (const juce::String& expected, const juce::String& actual)
    {
        juce::StringArray e, a;
        e.addLines (expected);
        a.addLines (actual);
        while (e.size() > 0 && e[e.size() - 1].isEmpty())
            e.remove (e.size() - 1);
        while (a.size() > 0 && a[a.size() - 1].isEmpty())
            a.remove (a.size() - 1);
        for (int i = 0; i < std::max (e.size(), a.size()); ++i)
            if (e[i] != a[i])
                return "line " + std::to_string (i + 1) + ": expected '" + e[i].toStdString() + "' got '" + a[i].toStdString() + "'";
        return {};
    }

    std::vector<juce::File> programsIn (const juce::File& folder)
    {
        juce::Array<juce::File> found = folder.findChildFiles (juce::File::findFiles, false, "*.nc");
        found.sort();
        return std::vector<juce::File> (found.begin(), found.end());
    }
}

TEST (InterpGolden, ProgramsGiveTheirExpectedRecords)
{
    ASSERT_TRUE (simTool().existsAsFile()) << "gcode-sim is not built";
    const auto programs = programsIn (goldenFolder());
    ASSERT_GE (programs.size(), 10u);

    for (const juce::File& program : programs)
    {
        const juce::File expected = program.withFileExtension ("expected");
        if (! expected.existsAsFile())
        {
            ADD_FAILURE() << program.getFileName() << ": no .expected file";
            continue;
        }
        const RunResult r = runSim (program, false);
        if (! r.finished || r.exitCode != 0)
        {
            ADD_FAILURE() << program.getFileName() << ": exit code " << r.exitCode << (r.finished ? "" : " (timed out)");
            continue;
        }
        const std::string diff = firstDifference (expected.loadFileAsString(), r.output);
        if (! diff.empty())
            ADD_FAILURE() << program.getFileName() << ": " << diff;
    }
}

TEST (InterpGolden, BadProgramsFailWithTheirMessage)
{
    ASSERT_TRUE (simTool().existsAsFile()) << "gcode-sim is not built";
    const auto programs = programsIn (goldenFolder().getChildFile ("bad"));
    ASSERT_GE (programs.size(), 10u);

    for (const juce::File& program : programs)
    {
        juce::StringArray text;
        text.addLines (program.loadFileAsString());
        const juce::String want = text[0].fromFirstOccurrenceOf ("; ", false, false);

        const RunResult r = runSim (program, true);
        juce::StringArray got;
        got.addLines (r.output);
        if (! r.finished || r.exitCode != 1)
            ADD_FAILURE() << program.getFileName() << ": exit code " << r.exitCode << (r.finished ? "" : " (timed out)")
                          << ", output '" << r.output.toStdString() << "'";
        else if (got[0] != want)
            ADD_FAILURE() << program.getFileName() << ": expected '" << want.toStdString() << "' got '" << got[0].toStdString() << "'";
    }
}

// The tool runs once for every program a test or a comparison reads, so its
// start counts: it must not load the user interface's shared framework
// library, nor libcurl and the TLS libraries behind it (which set themselves
// up as they load), none of which a load of a program uses.
TEST (InterpGolden, SimToolLoadsNeitherTheSharedFrameworkNorTheNetworkLibraries)
{
    ASSERT_TRUE (simTool().existsAsFile()) << "gcode-sim is not built";
    const RunResult r = CorvantixTest::RunTool ({ "ldd", simTool().getFullPathName() }, false);
    ASSERT_TRUE (r.finished && r.exitCode == 0) << "ldd failed: " << r.output.toStdString();
    ASSERT_TRUE (r.output.contains ("libc.so")) << r.output.toStdString();

    juce::StringArray libraries;
    libraries.addLines (r.output);
    for (const juce::String& line : libraries)
        for (const char* unwanted : { "libCorvantixCoreRPi", "libcurl", "libgnutls", "libp11-kit" })
            EXPECT_FALSE (line.contains (unwanted)) << line.trim().toStdString();
}
