/*
 * Checks the conversion of point files to G-code by its program text and error messages. Convert
 * writes the text to a temporary file, runs a converter on a new job and cuts the output down to
 * the moves, which the tables of cases compare with literal lines. Rejected input must give its
 * exact reason, and a missing file or a stopped job must end the run in its own way.
 */
#include "import/cad/CSV2GCode.h"

#include "import/ImportTestSupport.h"
#include "support/ScopedLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<std::string> preamble { "%", "G17", "G21", "G90" };

/** The program of a point file, or the reason it failed. */
struct CsvRun
{
    ImportResult result;
    std::vector<std::string> moves;   ///< the lines between the preamble and the closing "%"
    std::vector<std::string> lines;
};

CsvRun Convert (const std::string& text, const ImportSettings& settings = {})
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("points.csv");
    // Written as raw bytes, so that line ends such as the "\r\n" in FieldForms reach the converter
    // unchanged.
    file.replaceWithData (text.data(), text.size());
    CSV2GCode converter (file, settings);
    ImportJob job;
    CsvRun r;
    r.result = converter.Convert (job);
    r.lines = job.GetOutput().GetLines();
    // Four preamble lines and the closing "%" make five, the least for which this range is valid;
    // a program of exactly five lines has no moves.
    if (r.result.IsSuccess() && r.lines.size() >= 5)
        r.moves.assign (r.lines.begin() + 4, r.lines.end() - 1);
    return r;
}
}

TEST (CSVImport, PointsBecomeFeedMovesOfTheAxesThatChange)
{
    // Axes start at 0, so the first point changes nothing and four points give three moves.
    const CsvRun r = Convert ("0 0 0\n10 0 0\n10 5 0\n10 5 -1\n");
    ASSERT_TRUE (r.result.IsSuccess());
    EXPECT_EQ (std::vector<std::string> (r.lines.begin(), r.lines.begin() + 4), preamble);
    EXPECT_EQ (r.lines.back(), "%");
    EXPECT_EQ (r.moves, (std::vector<std::string> { "G01 X10.0", "G01 Y5.0", "G01 Z-1.0" }));
}

TEST (CSVImport, FieldForms)
{
    // A bare number takes its axis from its place in the line, a letter names the axis, and an
    // axis left out keeps its value: after "1 2 3", "Y5" moves Y alone. A change of 5e-10 gives no
    // move.
    const struct { const char* text; std::vector<std::string> moves; } cases[] = {
        { "X10;Y20\n", { "G01 X10.0 Y20.0" } },
        { "10 20\n", { "G01 X10.0 Y20.0" } },
        { "10\t20\n", { "G01 X10.0 Y20.0" } },
        { "10,20\n", { "G01 X10.0" } },                     // a comma ends the number
        { "1 2 3\nY5\n", { "G01 X1.0 Y2.0 Z3.0", "G01 Y5.0" } },
        { "x1.5 y-2\nX1.5 Y-2\n", { "G01 X1.5 Y-2.0" } },
        { "X1 5\n", { "G01 X1.0 Y5.0" } },                  // the 5 is the second field
        { "X\nXabc\nabc\n3\n", { "G01 X3.0" } },           // words change nothing
        { "# 5 5\n\n\r\n5\n", { "G01 X5.0" } },
        { "1 2 3 4 5 6 7 8 9 10 11 12\n", { "G01 X1.0 Y2.0 Z3.0 A4.0 B5.0 C6.0 U7.0 V8.0 W9.0" } },
        { "1 1\n1.0000000005 1\n1 3\n", { "G01 X1.0 Y1.0", "G01 Y3.0" } },
        { "0 0 0\n", {} },
        { "-.5 +2e1\n", { "G01 X-0.5 Y20.0" } },
    };
    for (const auto& c : cases)
    {
        const CsvRun r = Convert (c.text);
        EXPECT_TRUE (r.result.IsSuccess()) << c.text;
        EXPECT_EQ (r.moves, c.moves) << c.text;
    }
}

TEST (CSVImport, MalformedFilesFail)
{
    const std::string longLine (600, '1');
    // Each value is finite and passes the number check, unlike 1e999, which is beyond a double's
    // range; the row fails on the length of its move instead.
    const std::string huge = "1e300 1e300 1e300 1e300 1e300 1e300 1e300 1e300 1e300\n";
    const struct { std::string text; const char* why; } cases[] = {
        { "1 1\n" + longLine + "\n2 2\n", "line 2 is longer than 511 characters" },
        { "1 1\nnan 2\n", "line 2: the value \"nan\" is not a finite number" },
        { "1 -inf\n", "line 1: the value \"-inf\" is not a finite number" },
        { "1\n2\n1e999\n", "line 3: the value \"1e999\" is not a finite number" },
        { huge, "line 1: the point does not fit into one program line" },
    };
    for (const auto& c : cases)
    {
        const CsvRun r = Convert (c.text);
        EXPECT_TRUE (r.result.IsFailed());
        EXPECT_EQ (r.result.message, c.why);
    }
}

TEST (CSVImport, NumbersAndUnitsDoNotFollowTheLocale)
{
    CorvantixTest::ScopedLocale german ("de_DE.UTF-8");
    ImportSettings inch;
    // Units 1 turns the preamble's G21 into G20 but leaves the coordinates as they are: 1.5 stays
    // 1.5.
    inch.OutputUnits = 1;
    const CsvRun r = Convert ("1.5 2.25\n", inch);
    ASSERT_TRUE (r.result.IsSuccess());
    EXPECT_EQ (r.lines.at (2), "G20");
    EXPECT_EQ (r.moves, (std::vector<std::string> { "G01 X1.5 Y2.25" }));
}

TEST (CSVImport, MissingFileAndCancel)
{
    CSV2GCode missing (juce::File ("/nonexistent/points.csv"));
    ImportJob job;
    EXPECT_TRUE (missing.Convert (job).IsFailed());
    EXPECT_FALSE (job.HasBegun());   // the loaded program is left as it was

    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("p.csv");
    file.replaceWithText ("1 1\n2 2\n");
    CSV2GCode converter (file);
    // The progress callback answers false, which must stop even a file of two points.
    ImportJob stopped ([] (double) { return false; });
    EXPECT_TRUE (converter.Convert (stopped).IsCancelled());
}
