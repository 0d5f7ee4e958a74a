// The command-line importer: the program on standard output, one summary line
// with --quiet, the reason of a failed import on standard error with exit code
// 1, and usage errors with 2.
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "import/writer/GCodeText.h"

#include <gtest/gtest.h>

namespace
{
CorvantixTest::ToolRun Import (const juce::StringArray& arguments, bool errors = false)
{
    juce::StringArray command { CorvantixTest::BuiltTool ("gcode-import").getFullPathName() };
    command.addArray (arguments);
    return CorvantixTest::RunTool (command, errors);
}
}

TEST (GCodeImportTool, ProgramSummaryAndErrors)
{
    CorvantixTest::TempFolder folder;
    const juce::File points = folder.File ("points.csv");
    points.replaceWithText ("1 2\n3 4\n");

    auto r = Import ({ points.getFullPathName() });
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_EQ (r.output, "%\nG17\nG21\nG90\nG01 X1.0 Y2.0\nG01 X3.0 Y4.0\n%\n");

    r = Import ({ "--quiet", points.getFullPathName() });
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_TRUE (r.output.startsWith ("7 lines, ")) << r.output;
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1);

    // The kind comes from the extension, or from --format.
    const juce::File drawing = folder.File ("drawing.txt");
    drawing.replaceWithText ("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n");
    r = Import ({ drawing.getFullPathName() }, true);
    EXPECT_EQ (r.exitCode, 2u);
    EXPECT_TRUE (r.output.contains ("No importer for this kind of file")) << r.output;
    r = Import ({ "--format", "dxf", drawing.getFullPathName() });
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_TRUE (r.output.contains ("G01 X5.0")) << r.output;

    const juce::File broken = folder.File ("broken.dxf");
    broken.replaceWithText ("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nabc\n");
    r = Import ({ broken.getFullPathName() }, true);
    EXPECT_EQ (r.exitCode, 1u);
    EXPECT_TRUE (r.output.contains ("DXF import of")) << r.output;
    EXPECT_TRUE (r.output.contains ("group 10 needs a number")) << r.output;

    r = Import ({ "--format", "nothing", points.getFullPathName() }, true);
    EXPECT_EQ (r.exitCode, 2u);
    r = Import ({}, true);
    EXPECT_EQ (r.exitCode, 2u);
}

// The program goes out block by block while it is made: a long one arrives
// whole and in order, and an import that fails after many blocks were made
// prints no part of its program.
TEST (GCodeImportTool, LongProgramWholeAndFailedOneNotAtAll)
{
    CorvantixTest::TempFolder folder;
    juce::String csv, expected = "%\nG17\nG21\nG90\n";
    for (int i = 1; i <= 3000; ++i)
    {
        csv << i << " " << (i % 7) << "\n";
        expected << "G01 X" << i << ".0" << (i % 7 != (i - 1) % 7 ? " Y" + juce::String (i % 7) + ".0" : juce::String()) << "\n";
    }
    expected << "%\n";
    const juce::File points = folder.File ("points.csv");
    points.replaceWithText (csv);
    auto r = Import ({ points.getFullPathName() });
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_GT (r.output.length(), 10 * (int) GCodeText::blockBytes);
    EXPECT_EQ (r.output, expected);

    points.replaceWithText (csv + juce::String::repeatedString ("1", 600) + "\n");
    r = Import ({ points.getFullPathName() });
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 1u);
    EXPECT_TRUE (r.output.isEmpty()) << r.output.substring (0, 200);
    r = Import ({ points.getFullPathName() }, true);
    EXPECT_TRUE (r.output.contains ("line 3001")) << r.output;
}
