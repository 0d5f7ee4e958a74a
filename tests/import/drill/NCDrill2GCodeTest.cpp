/*
 * Checks that NCDrill2GCode reads drill files at the right scale and turns them into a program.
 * The tests write small files to a temporary folder and describe them with a record, which
 * DetectFormat can fill in from the file. ReadHoles leaves the holes in the importer's writer,
 * where Holes collects them in millimetres, while Read goes on to the program lines in the job.
 * Detection comes before reading, because the units, kept zeros and digit counts in the record
 * decide what a coordinate without a decimal point means.
 */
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

// Digits and decimals of 0 leave the number format open, whereas a format set here is kept by the
// detection. The heights are fixed because the program test looks for literal lines: the CutHeight
// of -2.0 shows up as "G01 Z-2.0".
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

// Lists the holes layer by layer, and within a layer in the order of its polylines. The position
// is the end point of a polyline's first vertex, so each polyline must have at least one. The
// tests that use front() or back() depend on this order.
std::vector<Hole> Holes (NCDrill2GCode& importer)
{
    std::vector<Hole> holes;
    Shapes& shapes = importer.GetWriter();
    // The position of the iteration is kept in the Shapes object itself, so the walk has to be
    // rewound before the first NextLayer.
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
    // With 2:4 in inches, 012345 is 1.2345 inch, or 31.3563 mm. If trailing zeros are left out,
    // the digits count from the left: 0125 is 01.25 inch, or 31.75 mm. If leading zeros are left
    // out, they count from the right: 125 is 0.0125 inch. A line with only Y keeps the X before
    // it, so Y500 after X100 drills at (1.0, 5.0).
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
        // Inch values pass through a multiplication by 25.4, so the comparison allows for
        // rounding.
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
    // TZ means that trailing zeros are kept and leading ones left out, LZ the reverse. Numbers of
    // one width with zeros at both ends, such as 001200, count as keeping both. M72 alone is
    // enough for inches. An empty file is no failure: it yields millimetres and 4:4.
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
        // Starts from a default record, so that no format set beforehand can hold back the
        // detection.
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
    // A value that no detection case here yields, to show that a file that cannot be read leaves
    // the record's format untouched.
    missing.FormatInteger = 7;
    EXPECT_FALSE (NCDrill2GCode::DetectFormat (missing));
    EXPECT_EQ (missing.FormatInteger, 7);
}

// Files that do not say how their numbers are written: the detected format
// must put the holes where the board has them, which the file alone shows:
// holes do not cut into one another, the drills are drills and the board
// fits a machine. A format the file declares, or the operator sets, stays.
TEST (NCDrill2GCode, DetectionTakesTheFormatTheHolesFit)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("fit.drl");
    struct Case
    {
        const char* what;
        std::string text;
        int digits, decimals;   ///< the record's format before the detection
        bool mm;
        int detectedDigits, detectedDecimals;
        double x, y;            ///< mm, of the first hole
    };
    // The first and last rows hold much the same numbers. Holes at Y1530 and Y1630 are 100 units
    // apart: 0.1 inch with three decimals but only 0.01 inch with four, less than the 0.020 inch
    // drill. With the format open the detection therefore takes 2:3, while the 2:4 set in the last
    // row stays in spite of the overlap.
    const Case cases[] = {
        // 0.020" drills on a 0.1" grid: as 2:4 the holes would cut into each other.
        { "four digits, inch, drills on a 0.1 inch grid",
          "M48\r\nINCH,TZ\r\nT01F00S00C0.020\r\nT02F00S00C0.028\r\n%\r\nT01\r\n"
          "X2330Y1530\r\nX2330Y1630\r\nX2330Y1730\r\n"
          "X2330Y1830\r\nX2630Y1830\r\nX2630Y1730\r\nT02\r\nX2630Y1630\r\nX2630Y1530\r\nM30\r\n",
          0, 0, false, 2, 3, 2.33 * 25.4, 1.53 * 25.4 },
        // Six digits: as 2:3 the board would be almost a metre wide, as 2:5 the holes would touch.
        { "six digits, inch, 0.2 inch pitch",
          "M48\r\nINCH,TZ\r\nT13C0.028\r\n%\r\nT13\r\nX000505Y039500\r\nX000525Y037500\r\nX000665Y023500\r\n"
          "X000685Y021500\r\nX034865Y003500\r\nX034885Y001500\r\nM30\r\n",
          0, 0, false, 2, 4, 0.0505 * 25.4, 3.95 * 25.4 },
        // No header at all: 0.028 mm is no drill, 0.028 inch is.
        { "no header, fixed width",
          "%\r\nT1C0.028F200S100\r\nX002250Y002300\r\nX002400Y003850\r\nX003100Y004100\r\nT2C0.034F200S100\r\n"
          "X010000Y002200\r\nX010000Y003200\r\nM30\r\n",
          0, 0, false, 2, 4, 0.225 * 25.4, 0.23 * 25.4 },
        // Five decimals: as 2:4 the board would be three metres wide.
        { "inch, five decimals", "M48\nINCH,TZ\nT1C0.035\n%\nT1\nX50000Y50000\nX1250000Y850000\nM30\n",
          0, 0, false, 2, 5, 0.5 * 25.4, 0.5 * 25.4 },
        // Trailing zeros left out, four integer digits: with three the 2.54 mm pitch would be 0.254 mm.
        { "millimetres, leading zeros, four integer digits",
          "M48\nMETRIC,LZ\nT1C0.8\n%\nT1\nX0010Y002\nX001254Y002\nX001508Y002\nX001762Y002\nM30\n",
          0, 0, true, 4, 3, 10.0, 20.0 },
        // A declared format is read as declared, fitting or not.
        { "declared format",
          "M48\n;FILE_FORMAT=2:4\nINCH,TZ\nT01C0.020\n%\nT01\nX2330Y1530\nX2330Y1630\nX2330Y1730\nM30\n",
          0, 0, false, 2, 4, 0.233 * 25.4, 0.153 * 25.4 },
        { "declared format, fixed width",
          "M48\n;FILE_FORMAT=2:4\nINCH\nT1C0.028\n%\nX002250Y002300\nX002400Y003850\nM30\n",
          0, 0, false, 2, 4, 0.225 * 25.4, 0.23 * 25.4 },
        // So is the operator's.
        { "the operator's format", "M48\nINCH,TZ\nT01C0.020\n%\nT01\nX2330Y1530\nX2330Y1630\nX2330Y1730\nM30\n",
          2, 4, false, 2, 4, 0.233 * 25.4, 0.153 * 25.4 },
    };
    for (const auto& c : cases)
    {
        file.replaceWithText (c.text);
        // Units and zeros start out as millimetres with both kept, so the inch rows also show that
        // the detection replaces the units even where it keeps the digit counts.
        ImportNCDrillData d = Record (file, true, true, true, c.digits, c.decimals);
        ASSERT_TRUE (NCDrill2GCode::DetectFormat (d)) << c.what;
        EXPECT_EQ (d.Millimeters, c.mm) << c.what;
        EXPECT_EQ (d.FormatInteger, c.detectedDigits) << c.what;
        EXPECT_EQ (d.FormatDecimal, c.detectedDecimals) << c.what;

        // The detected record goes straight into a reading importer. The zero flags are not
        // compared above, but a wrong one would move the first hole in the rows with shortened
        // numbers.
        NCDrill2GCode importer (d, ImportSettings {});
        ImportJob job;
        ASSERT_TRUE (importer.ReadHoles (job).IsSuccess()) << c.what;
        const auto holes = Holes (importer);
        ASSERT_FALSE (holes.empty()) << c.what;
        EXPECT_NEAR (holes.front().x, c.x, 1e-6) << c.what;
        EXPECT_NEAR (holes.front().y, c.y, 1e-6) << c.what;
    }
}

TEST (NCDrill2GCode, DetectionNeverClosesTheLoadedProgram)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("board.drl");
    file.replaceWithText ("M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y2.0\nM30\n");
    // Both jobs set this one flag, so the detection has to run and be checked before the import
    // does.
    bool closed = false;
    ImportJob job ({}, [&closed] { closed = true; });
    NCDrill2GCode detector (Record (file, true, true, true, 0, 0), ImportSettings {});
    // With this set, Read still succeeds but leaves the job's output empty.
    detector.SetDetectOnly (true);
    ASSERT_TRUE (detector.Read (job).IsSuccess());
    EXPECT_FALSE (closed);
    EXPECT_EQ (job.GetOutput().GetLineCount(), 0);

    ImportJob import ({}, [&closed] { closed = true; });
    NCDrill2GCode importer (Record (file, true, true, true, 4, 3), ImportSettings {});
    ASSERT_TRUE (importer.Read (import).IsSuccess());
    // The counterpart to the check above: it proves that the callback does fire on an import,
    // without which an unset flag after the detection would mean little.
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
    // Each tool is announced once, and tool 0, having no definition, with a diameter of 0.0.
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Tool: 1; Dia: 0.8mm").size(), 1u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Tool: 0; Dia: 0.0mm").size(), 1u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Format: 4 : 3").size(), 1u);
    // One plunge to the CutHeight for each of the three holes.
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, "G01 Z-2.0").size(), 3u);
    // Nearest neighbour from the origin within the tool: (2, 0) before (10, 0).
    const auto rapids = CorvantixTest::LinesStarting (lines, "G00 X");
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    const auto at2 = std::find_if (rapids.begin(), rapids.end(), [] (auto& l) { return l.rfind ("G00 X2.0", 0) == 0; });
    const auto at10 = std::find_if (rapids.begin(), rapids.end(), [] (auto& l) { return l.rfind ("G00 X10.0", 0) == 0; });
    EXPECT_LT (at2 - rapids.begin(), at10 - rapids.begin());

    // Mirrored in X about the board width, or without one about X zero.
    for (const double width : { 0.0, 20.0 })
    {
        auto mirrored = Record (file, true, true, true, 4, 3);
        mirrored.Mirror = true;
        // The hole at X1 lands at 20 - 1 = 19 for a width of 20, and at -1 for a width of 0. Y
        // stays as it was.
        mirrored.SizeX = width;
        ImportJob mirroredJob;
        NCDrill2GCode mirror (mirrored, ImportSettings {});
        ASSERT_TRUE (mirror.Read (mirroredJob).IsSuccess());
        const std::string at = width > 0.0 ? "G00 X19.0 Y1.0" : "G00 X-1.0 Y1.0";
        EXPECT_FALSE (CorvantixTest::LinesStarting (CorvantixTest::Lines (mirroredJob), at).empty()) << width;
    }

    // A tool without holes is not an error: the program consists of its frame and a remark.
    file.replaceWithText ("M48\nMETRIC\nT1C0.8\n%\nM30\n");
    ImportJob empty;
    NCDrill2GCode none (Record (file, true, true, true, 4, 3), ImportSettings {});
    ASSERT_TRUE (none.Read (empty).IsSuccess());
    EXPECT_EQ (CorvantixTest::Lines (empty), (std::vector<std::string> { "%", "(no elements)", "%" }));

    // 400 nines exceed the largest double, about 1.8e308, so the number cannot be held as a finite
    // value. The import has to fail and name the line.
    file.replaceWithText ("M48\n%\nT1\nX" + juce::String::repeatedString ("9", 400) + ".0Y1\n");
    ImportJob huge;
    NCDrill2GCode outOfRange (Record (file, true, true, true, 4, 3), ImportSettings {});
    const ImportResult r = outOfRange.Read (huge);
    EXPECT_TRUE (r.IsFailed());
    // Lines count from 1 and include the header: M48, % and T1 come before the coordinate.
    EXPECT_EQ (r.message, "a coordinate out of range in line 4");

    // Finite, but beyond what a program holds.
    file.replaceWithText ("M48\nMETRIC\n%\nT1\nX1" + juce::String::repeatedString ("0", 20) + ".0Y1\n");
    ImportJob far;
    NCDrill2GCode farAway (Record (file, true, true, true, 4, 3), ImportSettings {});
    // 1 with twenty zeros, 1e20, fits a double easily, so a check for infinity alone would let it
    // through. The limit on coordinates has to catch it, with the same message.
    const ImportResult beyond = farAway.Read (far);
    EXPECT_TRUE (beyond.IsFailed());
    EXPECT_EQ (beyond.message, "a coordinate out of range in line 5");
}
