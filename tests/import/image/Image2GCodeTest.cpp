// The image converter: a complete program in the profile's unit with the
// options' feeds and heights, drawn at the options' size, that the
// simulator runs; pictures that cannot be read fail the import; outlines
// past the fitting limit are named in the program and the log.

#include "ImageTestSupport.h"
#include "import/image/ImportImageGen.h"
#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace
{
using namespace CorvantixTest::Image;

// Draws a block 40 pixels wide and 30 high in a 100 x 50 picture. The margins above and below are
// both 10 rows, so its extent in Y is the same whichever way up the picture is taken.
juce::File SquarePicture (const CorvantixTest::TempFolder& folder)
{
    std::vector<std::string> rows (50, std::string (100, '.'));
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 60; ++x)
            rows[(size_t) y][(size_t) x] = '#';
    const juce::File file = folder.File ("square.png");
    Picture (rows).SavePng (file);
    return file;
}

ImportImageData Options (const juce::File& file)
{
    ImportImageData o;
    o.File = file;
    o.EdgeDetection = 1;
    o.BackgroundColorUse = true;
    o.SizeX = 50.0;                    // 100 pixels: 0.5 mm a pixel
    o.FeedSpeed = 800.0;
    o.PlungeSpeed = 120.0;
    o.SafeHeight = 7.0;
    o.CutHeight = -1.5;
    return o;
}

/** The number after the word letter, NaN when the line has none (comments are skipped). */
double Word (const std::string& line, char letter)
{
    if (line.empty() || line[0] == '(')
        return NAN;
    // A letter without a number after it is passed over and the search goes on behind it. strtod
    // leaves end at start when it reads no number, which tells this apart from a real 0.
    for (size_t at = line.find (letter); at != std::string::npos; at = line.find (letter, at + 1))
    {
        const char* start = line.c_str() + at + 1;
        char* end = nullptr;
        const double v = std::strtod (start, &end);
        if (end != start)
            return v;
    }
    return NAN;
}
}

TEST (Image2GCode, CompleteProgramInMillimetresAndInches)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = SquarePicture (folder);
    for (int units : { 0, 1 })
    {
        SCOPED_TRACE (units);
        ImportSettings settings;
        settings.OutputUnits = units;
        Image2GCode converter (Options (file), settings);
        ImportJob job;
        ASSERT_TRUE (converter.Convert (job).IsSuccess());
        const std::string text = job.GetOutput().GetText();
        EXPECT_NE (text.find (units == 0 ? "G21" : "G20"), std::string::npos);
        EXPECT_NE (text.find ("M3"), std::string::npos);
        // The options are in millimetres, so expected values are scaled to the program's unit: a
        // feed of 800 becomes about 31.496 in inches.
        const double k = units == 0 ? 1.0 : 1.0 / 25.4;
        // The ranges start inside out, so a program without Z words or cutting moves fails the
        // checks below.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, minZ = 1e9, maxZ = -1e9;
        bool feed = false, plunge = false;
        for (const std::string& line : job.GetOutput().GetLines())
        {
            // Word gives NaN on lines without F, and a comparison with NaN is false, so such lines
            // leave both flags as they were.
            const double f = Word (line, 'F');
            feed = feed || std::fabs (f - 800.0 * k) < 1e-3;
            plunge = plunge || std::fabs (f - 120.0 * k) < 1e-3;
            const double z = Word (line, 'Z');
            if (! std::isnan (z))
                minZ = std::min (minZ, z), maxZ = std::max (maxZ, z);
            // Only G01 lines without a Z word count towards the outline, which keeps plunges and
            // rapid moves out of the X and Y range.
            if (line.rfind ("G01", 0) == 0 && std::isnan (z))
            {
                const double x = Word (line, 'X'), y = Word (line, 'Y');
                if (! std::isnan (x))
                    minX = std::min (minX, x), maxX = std::max (maxX, x);
                if (! std::isnan (y))
                    minY = std::min (minY, y), maxY = std::max (maxY, y);
            }
        }
        EXPECT_TRUE (feed && plunge) << text.substr (0, 1500);
        // Heights must match the options almost exactly, while the outline below may be off by 1
        // mm, which is two pixels at this size.
        EXPECT_NEAR (minZ, -1.5 * k, 1e-6);
        EXPECT_NEAR (maxZ, 7.0 * k, 1e-6);
        // The square spans pixels 20 to 60 across and 10 to 50 up: 10 to 30 mm
        // and 5 to 20 mm, within the fitting's error.
        EXPECT_NEAR (minX, 10.0 * k, 1.0 * k);
        EXPECT_NEAR (maxX, 30.0 * k, 1.0 * k);
        EXPECT_NEAR (minY, 5.0 * k, 1.0 * k);
        EXPECT_NEAR (maxY, 20.0 * k, 1.0 * k);
    }
}

TEST (Image2GCode, ProgramRunsOnTheSimulator)
{
    CorvantixTest::TempFolder folder;
    Image2GCode converter (Options (SquarePicture (folder)), ImportSettings());
    ImportJob job;
    ASSERT_TRUE (converter.Convert (job).IsSuccess());
    const juce::File program = folder.File ("square.nc");
    program.replaceWithText (juce::String (job.GetOutput().GetText()));
    const auto run = CorvantixTest::RunTool ({ CorvantixTest::BuiltTool ("gcode-sim").getFullPathName(), program.getFullPathName() }, false);
    // The exit code is looked at only once the tool is known to have finished.
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0u) << run.output.substring (0, 400);
    // A program without any cut could also end with exit code 0, so the output has to show a line
    // move as well.
    EXPECT_TRUE (run.output.contains ("MoveLine")) << run.output.substring (0, 600) << job.GetOutput().GetText().substr (0, 600);
}

TEST (Image2GCode, FailuresAndEmptyTraces)
{
    CorvantixTest::TempFolder folder;
    Image2GCode missing (Options (folder.File ("none.png")), ImportSettings());
    ImportJob job;
    EXPECT_TRUE (missing.Convert (job).IsFailed());
    // A picture that cannot be read must fail before any output is begun.
    EXPECT_FALSE (job.HasBegun());

    const juce::File junk = folder.File ("junk.png");
    junk.replaceWithText ("not a picture");
    Image2GCode undecodable (Options (junk), ImportSettings());
    ImportJob job2;
    EXPECT_TRUE (undecodable.Convert (job2).IsFailed());

    // No tracing asked for: the run succeeds with a program without elements.
    ImportImageData o = Options (SquarePicture (folder));
    o.EdgeDetection = 0;
    Image2GCode plain (o, ImportSettings());
    ImportJob job3;
    EXPECT_TRUE (plain.Convert (job3).IsSuccess());
    EXPECT_EQ (job3.GetOutput().GetText(), "%\n(no elements)\n%\n");

    // A cancelled run writes nothing.
    Image2GCode cancelled (Options (SquarePicture (folder)), ImportSettings());
    // The progress callback answers false from its first call, which asks the converter to stop.
    ImportJob job4 ([] (double) { return false; });
    EXPECT_TRUE (cancelled.Convert (job4).IsCancelled());
    EXPECT_EQ (job4.GetOutput().GetLineCount(), 0);
}

TEST (Image2GCode, StepsOfTheChain)
{
    ImportImageData o;
    o.Quantize = false;
    o.Despeckle = false;
    EXPECT_EQ (ImportImageGen::CountSteps (o), 0);
    o.EdgeDetection = 1;
    // Edge detection counts as three steps, the outline, the split and the fit named in the
    // expected list further down. Grayscale then adds the fourth.
    EXPECT_EQ (ImportImageGen::CountSteps (o), 3);
    o.Grayscale = true;
    o.Despeckle = true;
    o.DespeckleLevel = 0;        // a level of 0 is no step
    EXPECT_EQ (ImportImageGen::CountSteps (o), 4);

    auto picture = Picture ({ "......", ".##...", ".##...", "......" });
    ImportImageGen gen;
    std::vector<juce::String> names;
    std::vector<double> bases;
    gen.onStep = [&names] (const juce::String& n) { names.push_back (n); };
    gen.onProgress = [&bases] (double f) { bases.push_back (f); };
    ASSERT_TRUE (gen.Run (picture, o));
    const std::vector<juce::String> expected { "Grayscale", "EdgeDetection Outline", "EdgeDetection Split", "EdgeDetection Fit" };
    EXPECT_EQ (names, expected);
    EXPECT_FALSE (gen.GetSplineLists().empty());
    // Progress runs once from 0 to 1 over the whole chain, not once for each step.
    EXPECT_EQ (bases.front(), 0.0);
    EXPECT_EQ (bases.back(), 1.0);
}

TEST (Image2GCode, OutlinesPastTheLimitAreReported)
{
    // 52 x 52 lone pixels: 2704 outlines, of which the first 2501 are fitted.
    // The square's few outlines are all cut, and nothing is said.
    CorvantixTest::TempFolder folder;
    std::vector<std::string> rows (104, std::string (104, '.'));
    // Every second row and column is set, so no two pixels touch, not even at a corner, and each
    // gives an outline of its own. 2704 - 2501 leaves 203 unfitted.
    for (int y = 0; y < 104; y += 2)
        for (int x = 0; x < 104; x += 2)
            rows[(size_t) y][(size_t) x] = '#';
    const juce::File dots = folder.File ("dots.png");
    Picture (rows).SavePng (dots);

    // says is the text expected in the program and the log, or null when neither may report
    // anything.
    struct Case { juce::File file; int leftOut; const char* says; };
    for (const Case& c : { Case { dots, 203, "203 of the 2704 traced outlines are left out: only the first 2501" },
                           Case { SquarePicture (folder), 0, nullptr } })
    {
        SCOPED_TRACE (c.file.getFileName());
        CorvantixTest::RecordingAppServices log;
        ImportImageData o = Options (c.file);
        // Despeckling could repaint the lone pixels before they are traced, and the count of
        // outlines would no longer hold.
        o.Despeckle = false;
        Image2GCode converter (o, ImportSettings());
        ImportJob job;
        ASSERT_TRUE (converter.Convert (job).IsSuccess());
        EXPECT_EQ (converter.GetGenerator().GetUnfittedCount(), c.leftOut);
        int said = 0;
        for (const std::string& line : job.GetOutput().GetLines())
            if (line.rfind (";ERROR:", 0) == 0)
                said += c.says != nullptr && line.find (c.says) != std::string::npos ? 1 : 100;
        EXPECT_EQ (said, c.says != nullptr ? 1 : 0);
        // With nothing to report, the search is for "left out" and must find no line for this
        // picture.
        EXPECT_EQ (log.LinesWith ({ "Image", c.file.getFullPathName().toRawUTF8(), c.says != nullptr ? c.says : "left out" }).size(),
                   c.says != nullptr ? 1 : 0);
    }
}

// The corner split and the fitting have no progress of their own: they ask
// whether to go on as they go, so that a cancel ends them too.
TEST (Image2GCode, AStopEndsTheSplitAndTheFitting)
{
    ImportImageData o;
    o.Quantize = false;
    o.Despeckle = false;
    o.EdgeDetection = 1;
    for (const char* stopAt : { "EdgeDetection Split", "EdgeDetection Fit" })
    {
        auto picture = Picture ({ "........", ".##..##.", ".##..##.", "........", ".##..##.", "........" });
        ImportImageGen gen;
        bool stop = false;
        int reports = 0;
        // Once the named step begins, stop stays true, so the steps before it run undisturbed.
        gen.onStep = [&stop, stopAt] (const juce::String& n) { stop = stop || n == stopAt; };
        // Only reports made after the stop are counted, which shows that the step itself still
        // calls back while it works.
        gen.onProgress = [&reports, &stop] (double) { reports += stop ? 1 : 0; };
        gen.shouldStop = [&stop] { return stop; };
        EXPECT_FALSE (gen.Run (picture, o)) << stopAt;
        EXPECT_TRUE (gen.GetSplineLists().empty()) << stopAt;
        EXPECT_GE (reports, 1) << stopAt;   // the question inside the step
        // Curves are checked only for a stop in the split, as a stop in the fit comes after the
        // split has done its work.
        if (juce::String (stopAt) == "EdgeDetection Split")
            EXPECT_TRUE (gen.GetCurveLists().empty());
    }
}
