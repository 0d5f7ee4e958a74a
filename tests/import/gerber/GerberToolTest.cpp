// A Gerber board through the command-line importer, as File/Import runs it,
// and its program through the simulator: the program loads and runs to its
// end. A board whose aperture macro holds anything but arithmetic is refused,
// so nothing written in a board file ever runs.
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
CorvantixTest::ToolRun Tool (const char* tool, const juce::StringArray& arguments, bool errors = false)
{
    juce::StringArray command { CorvantixTest::BuiltTool (tool).getFullPathName() };
    command.addArray (arguments);
    return CorvantixTest::RunTool (command, errors);
}
}

TEST (GerberTool, BoardsImportAndTheirProgramsRun)
{
    CorvantixTest::TempFolder folder;
    const juce::File fixtures = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/gerber/fixtures");
    for (const char* name : { "basic.gbr", "macros.gbr", "polarity.gbr" })
    {
        auto imported = Tool ("gcode-import", { fixtures.getChildFile (name).getFullPathName() });
        ASSERT_TRUE (imported.finished);
        ASSERT_EQ (imported.exitCode, 0u) << name;
        EXPECT_TRUE (imported.output.startsWith ("%\n")) << name;
        EXPECT_TRUE (imported.output.contains (";  Isolation   : Tool: 3")) << name;

        const juce::File program = folder.File ("board.nc");
        ASSERT_TRUE (program.replaceWithText (imported.output));
        auto simulated = Tool ("gcode-sim", { "--quiet", program.getFullPathName() });
        ASSERT_TRUE (simulated.finished);
        EXPECT_EQ (simulated.exitCode, 0u) << name << ": " << simulated.output;
    }

    // The file's kind by name, or by its extension.
    const juce::File copper = folder.File ("copper.gtl");
    copper.replaceWithText ("%FSLAX33Y33*MOMM*%%ADD10C,1*%D10*X0Y0D03*M02*");
    auto byExtension = Tool ("gcode-import", { "--quiet", copper.getFullPathName() });
    EXPECT_EQ (byExtension.exitCode, 0u) << byExtension.output;
    const juce::File renamed = folder.File ("copper.txt");
    copper.copyFileTo (renamed);
    EXPECT_EQ (Tool ("gcode-import", { "--format", "gerber", "--quiet", renamed.getFullPathName() }).exitCode, 0u);
}

TEST (GerberTool, ABoardCannotRunAnything)
{
    CorvantixTest::TempFolder folder;
    for (const char* macro : { "1,1,exec(1),0,0", "1,1,$1+_x,0,0", "$2=#5221*1,1,$2,0,0" })
    {
        const juce::File board = folder.File ("board.gbr");
        board.replaceWithText (juce::String ("%FSLAX33Y33*MOMM*%%AMEVIL*") + macro + "*%%ADD10EVIL,1*%D10*X0Y0D03*M02*");
        auto r = Tool ("gcode-import", { board.getFullPathName() }, true);
        EXPECT_EQ (r.exitCode, 1u) << macro;
        EXPECT_TRUE (r.output.contains ("Gerber import of")) << r.output;
        EXPECT_TRUE (r.output.contains ("not arithmetic")) << r.output;
    }

    // Unknown codes from the file reach the program only as letters and
    // digits in a comment behind the warning's own words.
    const juce::File board = folder.File ("codes.gbr");
    board.replaceWithText ("%FSLAX33Y33*MOMM*%%ADD10C,1*%D10*X0Y0D03*(MSG,HI)*#1=5*M30*M02*");
    auto r = Tool ("gcode-import", { board.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0u);
    for (const auto& line : juce::StringArray::fromLines (r.output))
        EXPECT_FALSE (line.contains ("MSG") || line.contains ("#") || line.startsWith ("M30")) << line;
}
