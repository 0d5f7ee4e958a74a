#include "import/drill/NCDrill2GCode.h"

#include "../ImportTestSupport.h"
#include "core/Vertex.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct Hole
{
    juce::String layer;
    double x, y;
};

ImportNCDrillData Record (const juce::File& file, bool mm, bool leading, bool trailing, int digits, int decimals)
{
    ImportNCDrillData d;
    d.File = file;
    d.Millimeters = mm;
    d.KeepLeadingZeros = leading;
    d.KeepTrailingZeros = trailing;
    d.FormatInteger = digits;
    d.FormatDecimal = decimals;
    d.FeedSpeed = 1500.0;
    d.PlungeSpeed = 100.0;
    d.SafeHeight = 5.0;
    d.CutHeight = -2.0;
    return d;
}

std::vector<Hole> Holes (NCDrill2GCode& importer)
{
    std::vector<Hole> holes;
    Shapes& shapes = importer.GetWriter();
    shapes.ResetLayerIterator();
    while (ShapeLayer* layer = shapes.NextLayer())
        for (int i = 0; i < layer->GetPolyCount(); ++i)
            holes.push_back ({ layer->GetName(), layer->GetPoly (i)->GetVertex (0)->end[0],
                               layer->GetPoly (i)->GetVertex (0)->end[1] });
    return holes;
}
}

TEST (NCDrill2GCode, CoordinatesByUnitsZerosAndDigits)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("holes.drl");
    struct Case
    {
        const char* lines;
        bool mm, leading, trailing;
        int digits, decimals;
        double x, y;          ///< mm, of the last hole
    };
    const Case cases[] = {
        { "X012345Y006789", false, true, true, 2, 4, 31.3563, 17.24406 },
        { "X0125Y0", false, true, false, 2, 4, 31.75, 0.0 },
        { "X125Y0", false, false, true, 2, 4, 0.0125 * 25.4, 0.0 },
        { "X123456Y0", true, true, true, 0, 0, 1234.56, 0.0 },
        { "X1.5Y2", true, true, true, 0, 0, 1.5, 2.0 },
        // A coordinate with '.' is decimal even with a complete format.
        { "X148.59Y-83.82", true, true, true, 4, 3, 148.59, -83.82 },
        { "X100Y200\nY500", true, true, true, 4, 2, 1.0, 5.0 },
        { "X-015Y-0025", false, true, false, 2, 4, -1.5 * 25.4, -0.25 * 25.4 },
    };
    for (const auto& c : cases)
    {
        file.replaceWithText (juce::String ("M48\n%\nT1\n") + c.lines + "\nM30\n");
        NCDrill2GCode importer (Record (file, c.mm, c.leading, c.trailing, c.digits, c.decimals), ImportSettings {});
        ImportJob job;
        ASSERT_TRUE (importer.ReadHoles (job).IsSuccess()) << c.lines;
        const auto holes = Holes (importer);
        ASSERT_FALSE (holes.empty()) << c.lines;
        EXPECT_NEAR (holes.back().x, c.x, 1e-6) << c.lines;
        EXPECT_NEAR (holes.back().y, c.y, 1e-6) << c.lines;
    }
}

TEST (NCDrill2GCode, DetectionOfUnitsZerosAndFormat)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("detect.drl");
    struct Case
    {
        const char* text;
        bool mm, leading, trailing;
        int digits, decimals;
    };
    const Case cases[] = {
        { ";FILE_FORMAT=3:3\nMETRIC,TZ\nT1C0.80\n%\nX12700Y2540\n", true, false, true, 3, 3 },
        { "M48\n%\nX001200Y003400\nX056000Y078000\n", true, true, true, 4, 2 },
        { "", true, false, false, 4, 4 },
        // A zero-suppressed inch file without its format: the usual 2:4.
        { "M48\nINCH,TZ\nT13C0.028\n%\nT13\nX000665Y023500\n", false, false, true, 2, 4 },
        { "M48\nINCH,LZ\nT1C0.035\n%\nX0125Y03\n", false, true, false, 2, 4 },
        { "M72\nM48\nT1C0.012\n%\nX35790Y26070\n", false, false, true, 2, 4 },
    };
    for (const auto& c : cases)
    {
        file.replaceWithText (c.text);
        ImportNCDrillData d;
        d.File = file;
        ASSERT_TRUE (NCDrill2GCode::DetectFormat (d)) << c.text;
        EXPECT_EQ (d.Millimeters, c.mm) << c.text;
        EXPECT_EQ (d.KeepLeadingZeros, c.leading) << c.text;
        EXPECT_EQ (d.KeepTrailingZeros, c.trailing) << c.text;
        EXPECT_EQ (d.FormatInteger, c.digits) << c.text;
        EXPECT_EQ (d.FormatDecimal, c.decimals) << c.text;
    }

    ImportNCDrillData missing;
    missing.File = folder.File ("none.drl");
    missing.FormatInteger = 7;
    EXPECT_FALSE (NCDrill2GCode::DetectFormat (missing));
    EXPECT_EQ (missing.FormatInteger, 7);
}

TEST (NCDrill2GCode, DetectionNeverClosesTheLoadedProgram)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("board.drl");
    file.replaceWithText ("M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y2.0\nM30\n");
    bool closed = false;
    ImportJob job ({}, [&closed] { closed = true; });
    NCDrill2GCode detector (Record (file, true, true, true, 0, 0), ImportSettings {});
    detector.SetDetectOnly (true);
    ASSERT_TRUE (detector.Read (job).IsSuccess());
    EXPECT_FALSE (closed);
    EXPECT_EQ (job.GetOutput().GetLineCount(), 0);

    ImportJob import ({}, [&closed] { closed = true; });
    NCDrill2GCode importer (Record (file, true, true, true, 4, 3), ImportSettings {});
    ASSERT_TRUE (importer.Read (import).IsSuccess());
    EXPECT_TRUE (closed);
}

TEST (NCDrill2GCode, ProgramDrillsEveryHoleWithItsTool)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("board.drl");
    // The hole before any T line is drilled with tool 0.
    file.replaceWithText ("M48\nMETRIC\n%\nX1.0Y1.0\nT01C0.8\nX10.0Y0.0\nX2.0Y0.0\nM30\n");
    ImportJob job;
    NCDrill2GCode importer (Record (file, true, true, true, 4, 3), ImportSettings {});
    ASSERT_TRUE (importer.Read (job).IsSuccess());
    const auto lines = CorvantixTest::Lines (job);
    EXPECT_EQ (lines.front(), "%");
    EXPECT_EQ (lines.back(), "%");
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Tool: 1; Dia: 0.8mm").size(), 1u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Tool: 0; Dia: 0.0mm").size(), 1u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Format: 4 : 3").size(), 1u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, "G01 Z-2.0").size(), 3u);
    // Nearest neighbour from the origin within the tool: (2, 0) before (10, 0).
    const auto rapids = CorvantixTest::LinesStarting (lines, "G00 X");
    const auto at2 = std::find_if (rapids.begin(), rapids.end(), [] (auto& l) { return l.rfind ("G00 X2.0", 0) == 0; });
    const auto at10 = std::find_if (rapids.begin(), rapids.end(), [] (auto& l) { return l.rfind ("G00 X10.0", 0) == 0; });
    EXPECT_LT (at2 - rapids.begin(), at10 - rapids.begin());

    // Mirrored in X: x becomes the holes' width (9) minus x.
    auto mirrored = Record (file, true, true, true, 4, 3);
    mirrored.Mirror = true;
    ImportJob mirroredJob;
    NCDrill2GCode mirror (mirrored, ImportSettings {});
    ASSERT_TRUE (mirror.Read (mirroredJob).IsSuccess());
    EXPECT_FALSE (CorvantixTest::LinesStarting (CorvantixTest::Lines (mirroredJob), "G00 X8.0 Y1.0").empty());

    file.replaceWithText ("M48\nMETRIC\nT1C0.8\n%\nM30\n");
    ImportJob empty;
    NCDrill2GCode none (Record (file, true, true, true, 4, 3), ImportSettings {});
    ASSERT_TRUE (none.Read (empty).IsSuccess());
    EXPECT_EQ (CorvantixTest::Lines (empty), (std::vector<std::string> { "%", "(no elements)", "%" }));

    file.replaceWithText ("M48\n%\nT1\nX" + juce::String::repeatedString ("9", 400) + ".0Y1\n");
    ImportJob huge;
    NCDrill2GCode outOfRange (Record (file, true, true, true, 4, 3), ImportSettings {});
    const ImportResult r = outOfRange.Read (huge);
    EXPECT_TRUE (r.IsFailed());
    EXPECT_EQ (r.message, "a coordinate out of range in line 4");

    // Finite, but beyond what a program holds.
    file.replaceWithText ("M48\nMETRIC\n%\nT1\nX1" + juce::String::repeatedString ("0", 20) + ".0Y1\n");
    ImportJob far;
    NCDrill2GCode farAway (Record (file, true, true, true, 4, 3), ImportSettings {});
    const ImportResult beyond = farAway.Read (far);
    EXPECT_TRUE (beyond.IsFailed());
    EXPECT_EQ (beyond.message, "a coordinate out of range in line 5");
}
