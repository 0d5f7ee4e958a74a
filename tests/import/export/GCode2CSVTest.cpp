// The CSV export: axis names, separators and the skip options, the number
// form, arcs as points, a program stopped by an error, the temporary file
// that replaces the target, and the file read back by the CSV importer.
#include "ExportTestSupport.h"

#include "../ImportTestSupport.h"
#include "core/ThreadHandler.h"
#include "import/cad/CSV2GCode.h"
#include "import/export/GCode2CSV.h"
#include "import/export/GCode2Dxf.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <unistd.h>

using namespace ExportTest;

namespace
{
const GCode2CSV::AxisOrder xyz { 0, 1, 2, -1, -1, -1, -1, -1, -1 };

ExportCSVData Options (const juce::File& file, bool names, char separator, bool skipUnused, bool skipSame)
{
    ExportCSVData o;
    o.File = file;
    o.UseAxisNames = names;
    o.Separator = (uint8_t) separator;
    o.SkipUnusedValue = skipUnused;
    o.SkipSameValue = skipSame;
    return o;
}

juce::StringArray Export (Program& p, const ExportCSVData& o, const GCode2CSV::AxisOrder& order = xyz,
                          ProgramExportResult* result = nullptr)
{
    const ProgramExportResult r = GCode2CSV (o, order).Run (p.setup);
    if (result != nullptr)
        *result = r;
    return juce::StringArray::fromLines (o.File.loadFileAsString().trimEnd());
}
}

TEST (GCode2CSV, NamesSeparatorsAndSkips)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");
    Program p ({ "G21 G90 G17", "G0 X1 Y2 Z-1", "G1 X10 Y5 F100", "G1 X0.0000004", "M30" });

    struct Case
    {
        bool names;
        char separator;
        bool skipUnused, skipSame;
        juce::StringArray expected;
    };
    const Case cases[] = {
        // The first position is never skipped by skip-same.
        { true, '\t', false, true, { "X1.0\tY2.0\tZ-1.0", "X10.0\tY5.0", "X0.0" } },
        { true, '\t', true, false, { "X1.0\tY2.0\tZ-1.0", "X10.0\tY5.0", "X0.0" } },
        { true, ' ', false, false, { "X1.0 Y2.0 Z-1.0", "X10.0 Y5.0 Z-1.0", "X0.0 Y5.0 Z-1.0" } },
        // Without names the skips do not act.
        { false, ';', true, true, { "1.0;2.0;-1.0", "10.0;5.0;-1.0", "0.0;5.0;-1.0" } },
        { false, ';', false, false, { "1.0;2.0;-1.0", "10.0;5.0;-1.0", "0.0;5.0;-1.0" } },
        // Any separator code from the settings is written as it is.
        { false, ',', false, false, { "1.0,2.0,-1.0", "10.0,5.0,-1.0", "0.0,5.0,-1.0" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected.joinIntoString ("|"));
        ProgramExportResult r;
        EXPECT_EQ (Export (p, Options (file, c.names, c.separator, c.skipUnused, c.skipSame), xyz, &r), c.expected);
        EXPECT_TRUE (r.IsWritten());
        EXPECT_TRUE (r.complete);
    }

    // The columns follow the axis order; unused entries are left out.
    const GCode2CSV::AxisOrder zx { 2, -1, 0, -1, -1, -1, -1, -1, -1 };
    EXPECT_EQ (Export (p, Options (file, false, ';', false, false), zx)[0], "-1.0;1.0");
}

TEST (GCode2CSV, TheAxisOrderIsThatOfThePositionRows)
{
    auto s = std::make_unique<SettingsStruct> (MySettings);
    s->uiPositionNoOfRows = 3;
    for (int i = 0; i < 9; ++i)
        s->uiPositionAxisOrder[i] = 8 - i;
    EXPECT_EQ (GCode2CSV::AxisOrderOf (*s), (GCode2CSV::AxisOrder { 8, 7, 6, -1, -1, -1, -1, -1, -1 }));
    s->uiPositionNoOfRows = 9;
    s->uiPositionAxisOrder[1] = -1;
    EXPECT_EQ (GCode2CSV::AxisOrderOf (*s), (GCode2CSV::AxisOrder { 8, -1, 6, 5, 4, 3, 2, 1, 0 }));
}

TEST (GCode2CSV, ReadsBackThroughTheCsvImportToTheSamePoints)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");
    Program p ({ "G21 G90 G17", "G0 X0 Y0 Z2", "G1 Z-1 F100", "G1 X10", "G2 X20 Y0 I5 J0", "G3 X10 Y0 I-5 J0",
                 "G1 X10.125 Y-3.5 Z-0.25", "G0 Z5", "M30" });
    const auto toolpath = p.Toolpath();
    ASSERT_GT (toolpath.size(), 10u);

    for (const bool names : { true, false })
    {
        SCOPED_TRACE (names);
        const auto lines = Export (p, Options (file, names, names ? '\t' : ';', true, true));
        // An arc is many lines, one per point along it.
        EXPECT_EQ ((size_t) lines.size(), toolpath.size());

        ImportJob job;
        ASSERT_TRUE (CSV2GCode (file).Convert (job).IsSuccess());
        std::vector<std::vector<double>> read;
        double at[3] = { 0, 0, 0 };
        for (const auto& line : CorvantixTest::LinesStarting (CorvantixTest::Lines (job), "G01"))
        {
            for (const auto& word : juce::StringArray::fromTokens (line, " ", ""))
                for (int a = 0; a < 3; ++a)
                    if (word[0] == "XYZ"[a])
                        at[a] = word.substring (1).getDoubleValue();
            read.push_back ({ at[0], at[1], at[2] });
        }
        // The importer writes a point only when it moves.
        std::vector<std::vector<double>> expected;
        for (const auto& point : toolpath)
        {
            std::vector<double> q { point.position[0], point.position[1], point.position[2] };
            if (expected.empty() ? (q[0] != 0 || q[1] != 0 || q[2] != 0) : expected.back() != q)
                expected.push_back (q);
        }
        ASSERT_EQ (read.size(), expected.size());
        for (size_t i = 0; i < read.size(); ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR (read[i][(size_t) a], expected[i][(size_t) a], 5e-7) << i;
    }
}

namespace
{
using Points = std::vector<std::array<double, 3>>;

/** The X, Y, Z of every point the CSV importer makes of the file (it starts at zero). */
Points ReadBack (const juce::File& file)
{
    ImportJob job;
    EXPECT_TRUE (CSV2GCode (file).Convert (job).IsSuccess());
    Points read;
    std::array<double, 3> at { 0, 0, 0 };
    for (const auto& line : CorvantixTest::LinesStarting (CorvantixTest::Lines (job), "G01"))
    {
        for (const auto& word : juce::StringArray::fromTokens (line, " ", ""))
            for (int a = 0; a < 3; ++a)
                if (word[0] == "XYZ"[a])
                    at[(size_t) a] = word.substring (1).getDoubleValue();
        read.push_back (at);
    }
    return read;
}

/** The toolpath's points as the importer writes them: from zero, each only when it moves. */
Points DistinctPoints (const std::vector<struct Interpreter::PositionCollectorCls::Point>& toolpath)
{
    Points points;
    std::array<double, 3> at { 0, 0, 0 };
    for (const auto& point : toolpath)
    {
        const std::array<double, 3> q { point.position[0], point.position[1], point.position[2] };
        if (std::abs (q[0] - at[0]) > 1e-9 || std::abs (q[1] - at[1]) > 1e-9 || std::abs (q[2] - at[2]) > 1e-9)
            points.push_back (q);
        at = q;
    }
    return points;
}
}

// With the default "skip unused" a line holds the axes its block names and
// every other axis the point moves: the points along an arc move axes the
// block does not name, and a return to a home position may name none.
TEST (GCode2CSV, SkippingUnusedAxesKeepsEveryAxisAPointMoves)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");

    struct Case
    {
        const char* what;
        std::vector<std::string> program;
    };
    const Case cases[] = {
        { "arc naming X only", { "G2 X10 I5" } },
        { "full circle naming no axis", { "G0 X5", "G2 I5 J5" } },
        { "arc in the XZ plane", { "G18 G3 X10 I5" } },
        { "arc in the YZ plane", { "G19 G3 Y10 J5" } },
        { "helix naming X and Z", { "G2 X10 I5 Z-5" } },
        { "three circles", { "G0 X10", "G2 I-10", "G0 X20 Z-1", "G2 I-20", "G0 X30 Z-2", "G3 I-30" } },
        { "G28 return", { "G28.1 X20 Y10 Z5", "G0 X1 Y2 Z3", "G1 X5 Y5", "G28" } },
        { "G30 return", { "G30.1 X-4 Y8 Z6", "G1 X5 Y5", "G30" } },
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> text { "G21 G90 G17 F100" };
        text.insert (text.end(), c.program.begin(), c.program.end());
        text.push_back ("M30");
        Program p (text);
        const Points path = DistinctPoints (p.Toolpath());
        ASSERT_GE (path.size(), 2u) << c.what;

        for (const bool skipSame : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (skipSame ? ", skip same" : ""));
            const auto lines = Export (p, Options (file, true, '\t', true, skipSame));
            EXPECT_GE ((size_t) lines.size(), path.size());

            const Points read = ReadBack (file);
            EXPECT_EQ (read.size(), path.size());
            double worst = 0;
            size_t worstAt = 0;
            for (size_t i = 0; i < std::min (read.size(), path.size()); ++i)
                for (size_t a = 0; a < 3; ++a)
                    if (std::abs (read[i][a] - path[i][a]) > worst)
                    {
                        worst = std::abs (read[i][a] - path[i][a]);
                        worstAt = i;
                    }
            EXPECT_LE (worst, 5e-7) << "at point " << worstAt;
        }
    }
}

TEST (GCode2CSV, ErrorsEmptyProgramsAndTheReplacedFile)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");

    // A G-code error keeps the lines up to it; the result says the run stopped.
    Program broken ({ "G21 G90", "G0 X1", "G1 X2 F100", "G1 X[1/0", "G1 X4", "M30" });
    ProgramExportResult r;
    EXPECT_EQ (Export (broken, Options (file, true, '\t', true, false), xyz, &r),
               (juce::StringArray { "X1.0", "X2.0" }));
    EXPECT_TRUE (r.IsWritten());
    EXPECT_FALSE (r.complete);
    EXPECT_NE (r.error.find ("Line 4"), std::string::npos) << r.error;

    // An empty program writes no file.
    Program empty;
    const juce::File none = folder.File ("none.csv");
    EXPECT_EQ (GCode2CSV (Options (none, true, '\t', true, false), xyz).Run (empty.setup).outcome,
               ProgramExportResult::Outcome::nothing);
    EXPECT_FALSE (none.exists());

    // The export writes a new file and renames it over the target: a second
    // name of the old file still holds the old text, never half a new one.
    file.replaceWithText ("old\n");
    const juce::File second = folder.File ("second-name.csv");
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
    Program good ({ "G0 X1", "M30" });
    EXPECT_TRUE (GCode2CSV (Options (file, false, ';', false, false), xyz).Run (good.setup).IsWritten());
    EXPECT_EQ (file.loadFileAsString(), "1.0;0.0;0.0\n");
    EXPECT_EQ (second.loadFileAsString().trimEnd(), "old");
    EXPECT_EQ (folder.File ("").getNumberOfChildFiles (juce::File::findFiles), 2)
        << "no temporary file is left beside the target";

    // A target that cannot be written leaves the old file in place.
    const juce::File missing = folder.File ("no-such-folder/path.csv");
    EXPECT_EQ (GCode2CSV (Options (missing, false, ';', false, false), xyz).Run (good.setup).outcome,
               ProgramExportResult::Outcome::notWritten);
}

//==============================================================================
// The whole program, whatever the preview's limits; the export's own bound.

namespace
{
/** Counts the progress reports of a run on this thread and, after the given
    number of fractions, asks to stop as the emergency stop does. */
class StopAfter : public Corvantix::ThreadHandler
{
public:
    explicit StopAfter (int fractions) : left (fractions) { Register(); }
    ~StopAfter() override { Unregister(); }

    bool ThreadProgress (std::thread::id id, double progress) override
    {
        if (reports.empty() || reports.back() != progress || progress == 0.0 || progress == 100.0)
            reports.push_back (progress);
        if (progress > 0.0 && progress <= 1.0 && --left == 0)
            RequestStop();
        return ThreadHandler::ThreadProgress (id, progress);
    }

    int left;
    std::vector<double> reports;   ///< repeated fractions once
};
}

TEST (GCode2CSV, ExportsEveryPassPastThePreviewLimits)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");
    for (const auto& text : LongLoops())
    {
        SCOPED_TRACE (text[2]);
        Program p (text);
        WithPreviewLimits (p);
        ProgramExportResult r;
        const auto rows = Export (p, Options (file, true, '\t', true, true), xyz, &r);
        EXPECT_TRUE (r.IsWritten());
        EXPECT_TRUE (r.complete);
        ASSERT_EQ (rows.size(), 301) << "the traverse and every pass";
        EXPECT_EQ (rows[0], "X0.0");
        EXPECT_EQ (rows[1], "X0.1");
        EXPECT_EQ (rows[300], "X30.0");
    }
}

TEST (GCode2CSV, AProgramThatNeverEndsFailsAfterTheTimeLimitAndWritesNothing)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");
    const juce::File old = folder.File ("old.csv");
    old.replaceWithText ("old\n");
    for (const auto& text : EndlessPrograms())
    {
        SCOPED_TRACE (text[text.size() - 2]);
        Program p (text);
        WithPreviewLimits (p);
        p.setup.timeLimitMs = 50;
        for (const juce::File& target : { file, old })
        {
            const ProgramExportResult r = GCode2CSV (Options (target, true, '\t', true, true), xyz).Run (p.setup);
            EXPECT_EQ (r.outcome, ProgramExportResult::Outcome::timedOut);
            EXPECT_FALSE (r.complete);
            EXPECT_NE (r.error.find ("has not ended within 50 ms"), std::string::npos) << r.error;
        }
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (old.loadFileAsString().trimEnd(), "old") << "the target stays as it was";
        EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
    }
}

// A program that never ends but moves fills the file fast: the point limit
// stops it long before the time limit, and nothing is written. A program
// with as many points as the limit is whole.
TEST (ProgramExportBounds, MorePointsThanTheLimitFailTheExportAndWriteNothing)
{
    CorvantixTest::TempFolder folder;
    const juce::File csv = folder.File ("path.csv");
    ExportDXFData dxf;
    dxf.File = folder.File ("path.dxf");
    const auto run = [&] (Program& p, bool asCsv) {
        return asCsv ? GCode2CSV (Options (csv, true, '\t', true, true), xyz).Run (p.setup) : GCode2Dxf (dxf).Run (p.setup);
    };
    for (const bool asCsv : { true, false })
    {
        SCOPED_TRACE (asCsv ? "CSV" : "DXF");
        Program endless (EndlessPrograms()[0]);
        endless.setup.pointLimit = 500;
        const ProgramExportResult r = run (endless, asCsv);
        EXPECT_EQ (r.outcome, ProgramExportResult::Outcome::tooLarge);
        EXPECT_FALSE (r.complete);
        EXPECT_NE (r.error.find ("more than 500 points"), std::string::npos) << r.error;
        EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 0) << "no file, no temporary file";

        Program whole (LongLoops()[0]);
        whole.setup.pointLimit = (long long) whole.Toolpath().size();
        const ProgramExportResult w = run (whole, asCsv);
        EXPECT_TRUE (w.IsWritten()) << w.error;
        EXPECT_TRUE (w.complete);
        csv.deleteFile();
        dxf.File.deleteFile();
    }
}

TEST (GCode2CSV, TheProgressHandlerSeesTheRunAndItsCancelEndsIt)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("path.csv");

    // A whole run: 100 at the start, rising fractions up to 1, 0 at the end.
    {
        Program p (LongLoops()[0]);
        StopAfter handler (-1);
        p.setup.progress = &handler;
        EXPECT_TRUE (GCode2CSV (Options (file, true, '\t', true, true), xyz).Run (p.setup).IsWritten());
        ASSERT_GE (handler.reports.size(), 3u);
        EXPECT_EQ (handler.reports.front(), 100.0);
        EXPECT_EQ (handler.reports.back(), 0.0);
        for (size_t i = 2; i + 1 < handler.reports.size(); ++i)
            EXPECT_GE (handler.reports[i], handler.reports[i - 1]);
        EXPECT_GT (handler.reports[1], 0.0);
        EXPECT_LE (handler.reports[handler.reports.size() - 2], 1.0);
        file.deleteFile();
    }

    // Cancelled in the middle of a program that never ends, or before the first line.
    for (const int fractions : { 1000, 0 })
    {
        SCOPED_TRACE (fractions);
        Program p (EndlessPrograms()[0]);
        WithPreviewLimits (p);
        StopAfter handler (fractions);
        if (fractions == 0)
            handler.RequestStop();
        p.setup.progress = &handler;
        const ProgramExportResult r = GCode2CSV (Options (file, true, '\t', true, true), xyz).Run (p.setup);
        EXPECT_EQ (r.outcome, ProgramExportResult::Outcome::cancelled);
        EXPECT_FALSE (r.complete);
        EXPECT_EQ (handler.reports.back(), 0.0) << "the end is reported";
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file is left";
    }
}

TEST (GCodeExportTool, WritesEveryPassAndFailsOnAProgramThatNeverEnds)
{
    CorvantixTest::TempFolder folder;
    const auto write = [&] (const char* name, const std::vector<std::string>& text) {
        juce::String all;
        for (const auto& line : text)
            all << line << "\n";
        folder.File (name).replaceWithText (all);
        return folder.File (name).getFullPathName();
    };
    const juce::String tool = CorvantixTest::BuiltTool ("gcode-export").getFullPathName();

    // A fresh profile's preview stops loops after 100 passes; the export does not.
    const juce::File out = folder.File ("out.csv");
    auto run = CorvantixTest::RunTool ({ tool, write ("loop.ngc", LongLoops()[0]), out.getFullPathName() }, true);
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    const auto rows = juce::StringArray::fromLines (out.loadFileAsString().trimEnd());
    ASSERT_EQ (rows.size(), 301) << "the traverse and every pass";
    EXPECT_TRUE (rows[300].startsWith ("X30.0")) << rows[300];

    // The time limit fails the export: a message, exit code 1, and no file.
    for (const char* name : { "endless.csv", "endless.dxf" })
    {
        const juce::File endless = folder.File (name);
        run = CorvantixTest::RunTool ({ tool, "--time-limit", "0.05", write ("endless.ngc", EndlessPrograms()[0]),
                                        endless.getFullPathName() },
                                      true);
        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, 1u) << run.output;
        EXPECT_TRUE (run.output.contains ("has not ended within 50 ms")) << run.output;
        EXPECT_FALSE (endless.exists());
    }
    EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 3) << "the programs and out.csv";

    // A time limit that is no positive number is a usage error.
    run = CorvantixTest::RunTool ({ tool, "--time-limit", "0", write ("loop.ngc", LongLoops()[0]), out.getFullPathName() }, true);
    EXPECT_EQ (run.exitCode, 2u) << run.output;
}
