// The Gerber reader and converter: how blocks, formats, units, arcs and
// aperture definitions are read, which errors fail the import, and the
// program the passes make (marks, drills, isolation, clearing, mirroring,
// headers, progress and cancellation).
#include "../ImportTestSupport.h"
#include "support/TempFolder.h"

#include "import/gerber/Gerber2GCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
ImportGerberData defaults (const juce::File& file = {})
{
    return ImportGerberData::FromSettings (*CorvantixTest::SettingsFrom(), file);
}

/** A reader over text, its messages in job's output. */
struct Reading
{
    explicit Reading (const std::string& text, double tolerance = 0.05)
        : converter (defaults(), ImportSettings { 0, tolerance })
    {
        converter.GetWriter().SetLineList (&job.GetOutput());
        result = converter.ReadText (text, job);
    }
    const GerberObject& Object (size_t i) const { return *converter.GetObjects().at (i); }
    bool Says (const std::string& text) const { return job.GetOutput().GetText().find (text) != std::string::npos; }

    ImportJob job;
    Gerber2GCode converter;
    ImportResult result;
};

/** A whole conversion of the text as a file. */
struct Conversion
{
    Conversion (const std::string& text, const std::function<void (ImportGerberData&)>& adjust = {},
                std::function<bool (double)> progress = {})
        : job ([this, progress] (double f) { values.push_back (f); return ! progress || progress (f); })
    {
        const juce::File file = folder.File ("board.gbr");
        file.replaceWithText (text);
        ImportGerberData options = defaults (file);
        if (adjust)
            adjust (options);
        Gerber2GCode converter (options, ImportSettings {});
        result = converter.Convert (job);
        lines = job.GetOutput().GetLines();
    }
    bool Has (const std::string& line) const { return std::find (lines.begin(), lines.end(), line) != lines.end(); }
    int Count (const std::string& prefix) const
    {
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.rfind (prefix, 0) == 0; });
    }

    CorvantixTest::TempFolder folder;
    std::vector<double> values;
    ImportJob job;
    ImportResult result;
    std::vector<std::string> lines;
};

const char* const twoPads = "%FSLAX33Y33*MOMM*%\n%ADD10C,1.000*%\nD10*\nX10000Y5000D03*\nX20000Y5000D03*\nM02*\n";
}

TEST (GerberReader, CoordinatesFormatsAndUnits)
{
    // Inch coordinates use the single-precision value of 25.4.
    Reading inch ("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX012345Y-0012D03*\n");
    ASSERT_TRUE (inch.result.IsSuccess());
    ASSERT_EQ (inch.converter.GetObjects().size(), 1u);
    EXPECT_DOUBLE_EQ (inch.Object (0).points[0].x, 31.35629952907562);
    EXPECT_DOUBLE_EQ (inch.Object (0).points[0].y, -0.030479999542236326);
    // Aperture sizes use 25.4 itself.
    EXPECT_DOUBLE_EQ (static_cast<const GerberApertureCircle&> (*inch.converter.GetApertures()[0]).diameter, 0.254);

    // Trailing zeros omitted: the digits are padded to the format.
    Reading trailing ("%FSTAX23Y23*%%MOMM*%%ADD10C,1*%D10*X15Y-15D03*");
    ASSERT_EQ (trailing.converter.GetObjects().size(), 1u);
    EXPECT_DOUBLE_EQ (trailing.Object (0).points[0].x, 15.0);
    EXPECT_DOUBLE_EQ (trailing.Object (0).points[0].y, -15.0);

    // Every command of one extended block acts: FS and MO both.
    Reading joined ("%FSLAX24Y24*MOMM*%\n%ADD10C,1*%\nD10*\nX10000Y20000D03*\n");
    EXPECT_TRUE (joined.converter.IsMetric());
    EXPECT_DOUBLE_EQ (joined.Object (0).points[0].x, 1.0);
    EXPECT_DOUBLE_EQ (joined.Object (0).points[0].y, 2.0);

    // Incremental notation, modal D codes, and G54 with a selection.
    Reading incremental ("%FSLIX33Y33*%%MOMM*%%ADD11C,1*%G54D11*X1000Y1000D03*X1000Y0*X0Y2000D03*");
    ASSERT_EQ (incremental.converter.GetObjects().size(), 3u);
    EXPECT_DOUBLE_EQ (incremental.Object (1).points[0].x, 2.0);
    EXPECT_DOUBLE_EQ (incremental.Object (2).points[0].y, 3.0);

    // A selection repeated by a later block without D code only moves.
    Reading moves ("%FSLAX33Y33*%%MOMM*%%ADD10C,1*%D10*X100Y100*X200Y200*");
    EXPECT_TRUE (moves.converter.GetObjects().empty());
}

TEST (GerberReader, ApertureDefinitions)
{
    struct Case
    {
        const char* definition;
        bool ok;
    };
    for (const Case c : { Case { "%ADD10C*%", false }, Case { "%ADD10C,0.5*%", true }, Case { "%ADD11R,0.5*%", true },
                          Case { "%ADD12O,1*%", false }, Case { "%ADD12O,1X0.5*%", true }, Case { "%ADD13P,1X2*%", false },
                          Case { "%ADD13P,1X3X45X0.2*%", true }, Case { "%ADD14NOSUCHMACRO*%", false },
                          Case { "%AMBAD*1,1,sin($1),0,0*%%ADD15BAD,1*%", false } })
    {
        Reading r (std::string ("%MOIN*%") + c.definition + "D10*X0Y0D03*");
        EXPECT_EQ (r.result.IsSuccess(), c.ok) << c.definition;
        if (! c.ok)
        {
            EXPECT_TRUE (r.Says (";ERROR: AD; line:1")) << c.definition << r.job.GetOutput().GetText();
            EXPECT_TRUE (r.converter.GetObjects().empty());   // nothing after the error is read
        }
    }
    // A square of 0.5 inch; the first definition of a number and of a macro wins.
    Reading r ("%MOIN*%%ADD11R,0.5*%%ADD11C,0.1*%%AMM*1,1,1,0,0*%%AMM*1,1,2,0,0*%%ADD12M*%");
    ASSERT_TRUE (r.result.IsSuccess());
    ASSERT_EQ (r.converter.GetApertures().size(), 3u);
    const auto& square = static_cast<const GerberApertureRectangle&> (*r.converter.GetApertures()[0]);
    EXPECT_DOUBLE_EQ (square.sizeX, 12.7);
    EXPECT_DOUBLE_EQ (square.sizeY, 12.7);
    const auto& macro = static_cast<const GerberApertureMacro&> (*r.converter.GetApertures()[2]);
    ASSERT_EQ (macro.polygons.size(), 1u);
    EXPECT_DOUBLE_EQ (macro.polygons[0].points[0].x, 12.7);   // the first body, in inches as the file says
    Reading selects ("%MOMM*%%FSLAX33Y33*%%ADD11R,2X2*%%ADD11C,1*%D11*X0Y0D03*");
    ASSERT_EQ (selects.converter.GetObjects().size(), 1u);
    EXPECT_EQ (selects.Object (0).aperture->GetType(), GerberAperture::rectangle);
}

TEST (GerberReader, ArcsAndZeroLengthDraws)
{
    // A clockwise quarter circle of radius 1 mm: 8 chords.
    Reading quarter ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*X0Y1000D02*G02X1000Y0I0J-1000D01*");
    ASSERT_TRUE (quarter.result.IsSuccess());
    ASSERT_EQ (quarter.converter.GetObjects().size(), 1u);
    const GerberObject& arc = quarter.Object (0);
    ASSERT_EQ (arc.points.size(), 9u);
    for (const auto& p : arc.points)
        EXPECT_NEAR (std::hypot (p.x, p.y), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (arc.points.back().x, 1.0);

    // Single quadrant: the offsets are unsigned; the end quadrant signs them.
    Reading single ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G74*X0Y1000D02*G02X1000Y0I0J1000D01*");
    ASSERT_EQ (single.Object (0).points.size(), 9u);
    EXPECT_NEAR (single.Object (0).points[4].x, std::sqrt (0.5), 1e-9);

    // The same start and end: nothing in one quadrant, a full circle in many.
    Reading none ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G74*X1000Y0D02*G03X1000Y0I1000J0D01*");
    EXPECT_EQ (none.Object (0).points.size(), 1u);
    Reading full ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*X1000Y0D02*G03X1000Y0I-1000J0D01*");
    ASSERT_EQ (full.Object (0).points.size(), 36u);   // 10 degree chords
    for (const auto& p : full.Object (0).points)
        EXPECT_NEAR (std::hypot (p.x, p.y), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (full.Object (0).points.back().x, 1.0);

    // An arc without a centre is a point when it closes, else an error.
    Reading point ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*X1000Y0D02*G03X1000Y0D01*");
    ASSERT_TRUE (point.result.IsSuccess());
    for (const auto& p : point.Object (0).points)
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
    Reading broken ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*X1000Y0D02*\nG03X2000Y0D01*");
    EXPECT_TRUE (broken.result.IsFailed());
    EXPECT_TRUE (broken.result.message.contains ("line:2")) << broken.result.message;

    // A draw to the point itself keeps one point: the track flashes its aperture.
    Reading dot ("%FSLAX33Y33*%%MOMM*%%ADD10C,1*%D10*X5000Y5000D02*X5000Y5000D01*");
    ASSERT_EQ (dot.converter.GetObjects().size(), 1u);
    ClipperLib::Paths copper;
    ASSERT_TRUE (dot.converter.CopperPaths (copper, true, true, true, true, 0.0));
    EXPECT_EQ (copper.size(), 1u);
}

TEST (GerberReader, EveryCodeOfABlockActsInOrder)
{
    // Writers put several G codes and the coordinates in one data block, or
    // begin a block with the arc's offsets; each draws what it says.
    struct Case
    {
        const char* what;
        const char* text;
        int kind;
        double cx, cy, r;   ///< the circle every point lies on (r 0: a straight draw)
        double endX, endY;
        size_t points;      ///< at least: 36 for a whole turn in 10 degree chords
    };
    const double inch = Gerber2GCode::inchCoordinate;
    const auto check = [] (const Case& c)
    {
        SCOPED_TRACE (c.what);
        Reading r (c.text);
        ASSERT_TRUE (r.result.IsSuccess()) << r.result.message;
        EXPECT_FALSE (r.Says ("Unsupported")) << r.job.GetOutput().GetText();
        ASSERT_EQ (r.converter.GetObjects().size(), 1u);
        const GerberObject& o = r.Object (0);
        EXPECT_EQ (o.kind, c.kind);
        ASSERT_FALSE (o.points.empty());
        EXPECT_NEAR (o.points.back().x, c.endX, 1e-9);
        EXPECT_NEAR (o.points.back().y, c.endY, 1e-9);
        EXPECT_GE (o.points.size(), c.points);
        if (c.r == 0.0)
        {
            EXPECT_EQ (o.points.size(), 2u);
            return;
        }
        // pcb's end point lies a thousandth of an inch off its circle.
        for (const auto& p : o.points)
            EXPECT_NEAR (std::hypot (p.x - c.cx, p.y - c.cy), c.r, 2e-4);
    };
    for (const Case& c : {
             // pcb's round pad drawn as a track: a full circle of radius 0.15 inch.
             Case { "G75G03 in one block", "%FSLAX23Y23*%%MOIN*%%ADD16C,0.010*%G54D16*X3550Y1700D02*G75G03I150J0X3550Y1701D01*G01*",
                    GerberObject::Track, 3.7 * inch, 1.7 * inch, 0.15 * inch, 3.55 * inch, 1.701 * inch, 36 },
             // A region's circle from a block that begins with the G code and then I.
             Case { "G02 then I in a region", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.005*%G75*D10*G36*X010000Y010000D02*G02I000000J000191D01*G37*D02*",
                    GerberObject::Region, 1.0 * inch, 1.0191 * inch, 0.0191 * inch, 1.0 * inch, 1.0 * inch, 36 },
             // A block of its own that begins with I.
             Case { "a block that begins with I", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*G03*X1000Y0D02*I-1000J0D01*",
                    GerberObject::Track, 0.0, 0.0, 1.0, 1.0, 0.0, 36 },
             Case { "a block that begins with J", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*G02*X1000Y0D02*J1000X0Y1000D01*",
                    GerberObject::Track, 1.0, 1.0, 1.0, 0.0, 1.0, 9 },
             // The codes act in order: the last interpolation and the notation before the point.
             Case { "G03G01", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*X1000Y0D02*G03G01X3000Y0I500J0D01*",
                    GerberObject::Track, 0.0, 0.0, 0.0, 3.0, 0.0, 2 },
             Case { "G91G01", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*X1000Y0D02*G91G01X2000Y1000D01*",
                    GerberObject::Track, 0.0, 0.0, 0.0, 3.0, 1.0, 2 },
         })
        check (c);

    // The copper of the full circle is there: a ring of the pen's width.
    Reading ring ("%FSLAX33Y33*%%MOMM*%%ADD10C,0.2*%D10*X1000Y0D02*G75G03I-1000J0X1000Y0D01*G01*", 0.0005);
    ClipperLib::Paths copper;
    ASSERT_TRUE (ring.converter.CopperPaths (copper, true, true, true, true, 0.0));
    double area = 0.0;
    for (const auto& path : copper)
        area += ClipperLib::Area (path);
    EXPECT_NEAR (area / 1e12, 2.0 * 3.14159265358979 * 1.0 * 0.2, 0.01);
}

TEST (GerberReader, ErrorsFailTheImportWarningsDoNot)
{
    struct Case
    {
        const char* text;
        const char* message;
        bool fails;
    };
    for (const Case c : {
             Case { "G00X0Y0*", ";ERROR: G; line:1", true },
             Case { "G*", ";ERROR: G; line:1", true },
             Case { "%MOXX*%", ";ERROR: MO; line:1", true },
             Case { "%LPX*%", ";ERROR: LP; line:1", true },
             Case { "%IPXX*%", ";ERROR: IP; line:1", true },
             Case { "%FSLAX33Y33*MOMM*%\nX100000000000000000000Y0D02*", "a coordinate out of range in line 2", true },
             Case { "%IPNEG*%", ";ERROR: IPNEG negative image; line:1", true },
             Case { "%SRX0Y2I1J1*%", ";ERROR: SR; line:1", true },
             Case { "%IR90*%", ";Unsupported & deprecated code IR; line:1", false },
             Case { "%MIA1B0*%", ";Unsupported & deprecated code MI; line:1", false },
             Case { "%OFA1B0*%", ";Unsupported & deprecated code OF; line:1", false },
             Case { "%SFA2B1*%", ";Unsupported & deprecated code SF", false },
             Case { "%ASAYBX*%", ";Unsupported & deprecated code AS; line:1", false },
             Case { "%KO*%", ";Unsupported & deprecated code KO", false },
             Case { "\n\nQQ*", ";Unsupported & deprecated code QQ; line:3", false },
             // A code from the file reaches the program only as letters and digits.
             Case { "(M*", ";Unsupported & deprecated code ?M; line:1", false },
         })
    {
        Reading r (c.text);
        EXPECT_EQ (r.result.IsFailed(), c.fails) << c.text;
        EXPECT_TRUE (r.Says (c.message)) << c.text << " wrote " << r.job.GetOutput().GetText();
    }
    // Comments, attributes, M codes and the usual G codes leave nothing.
    Reading quiet ("G04 a comment (MSG, hello)*%TF.FileFunction,Copper,L1,Top*%%IPPOS*%%ASAXBY*%%IJALBL*%G70*G71*G90*M02*");
    EXPECT_TRUE (quiet.result.IsSuccess());
    EXPECT_EQ (quiet.job.GetOutput().GetLineCount(), 0);
}

TEST (GerberReader, StepAndRepeatCopiesItsBlock)
{
    const auto flashes = [] (const Reading& r)
    {
        std::vector<std::pair<double, double>> at;
        for (const auto& o : r.converter.GetObjects())
            if (o->kind == GerberObject::Flash)
                at.push_back ({ std::round (o->points[0].x * 1e6) / 1e6, std::round (o->points[0].y * 1e6) / 1e6 });
        std::sort (at.begin(), at.end());
        return at;
    };
    using Points = std::vector<std::pair<double, double>>;

    // 3 copies along X, 10 mm apart, in 2 rows 5 mm apart; the flash after
    // the closing SR is drawn once.
    Reading panel ("%FSLAX33Y33*%%MOMM*%%ADD10C,1*%%SRX3Y2I10.0J5.0*%D10*X1000Y2000D03*X1000Y2000D02*X3000Y2000D01*"
                   "%SR*%X0Y0D03*");
    ASSERT_TRUE (panel.result.IsSuccess()) << panel.result.message;
    EXPECT_FALSE (panel.Says ("SR")) << panel.job.GetOutput().GetText();
    EXPECT_EQ (flashes (panel), (Points { { 0, 0 }, { 1, 2 }, { 1, 7 }, { 11, 2 }, { 11, 7 }, { 21, 2 }, { 21, 7 } }));
    int tracks = 0;
    for (const auto& o : panel.converter.GetObjects())
        if (o->kind == GerberObject::Track)
        {
            ++tracks;
            ASSERT_EQ (o->points.size(), 2u);
            EXPECT_DOUBLE_EQ (o->points[1].x - o->points[0].x, 2.0);
            EXPECT_EQ (o->aperture, panel.converter.GetApertures()[0].get());
        }
    EXPECT_EQ (tracks, 6);

    // A block also ends at the next SR and at the end of the file; inch
    // steps are inches.
    Reading chained ("%FSLAX33Y33*%%MOIN*%%ADD10C,0.01*%%SRX2Y1I1.0J0*%D10*X0Y0D03*%SRX1Y2I0J0.5*%X2000Y0D03*");
    ASSERT_TRUE (chained.result.IsSuccess()) << chained.result.message;
    const double inch = Gerber2GCode::inchCoordinate;
    const auto rounded = [] (double v) { return std::round (v * 1e6) / 1e6; };
    EXPECT_EQ (flashes (chained), (Points { { 0, 0 }, { rounded (inch), 0 }, { rounded (2 * inch), 0 },
                                            { rounded (2 * inch), rounded (0.5 * inch) } }));

    // Clear objects stay clear in every copy: two pads, each with a hole.
    Reading holes ("%FSLAX33Y33*%%MOMM*%%ADD10C,2*%%ADD11C,1*%%SRX2Y1I10J0*%D10*X0Y0D03*%LPC*%D11*X0Y0D03*", 0.0005);
    ClipperLib::Paths copper;
    ASSERT_TRUE (holes.converter.CopperPaths (copper, true, true, true, true, 0.0));
    double area = 0.0;
    for (const auto& path : copper)
        area += ClipperLib::Area (path);
    EXPECT_EQ (copper.size(), 4u);
    EXPECT_NEAR (area / 1e12, 2.0 * 3.14159265358979 * (1.0 - 0.25), 0.01);

    // Counts below one and panels beyond what the reader builds fail with the line.
    for (const char* text : { "%MOMM*%\n%SRX0Y2I1J1*%", "%MOMM*%\n%SRX2Y-1I1J1*%", "%MOMM*%\n%SRX2.5Y1I1J1*%",
                              "%MOMM*%\n%SRX101Y100I1J1*%",
                              // Hundreds of points a circle, ten thousand times.
                              "%FSLAX33Y33*%%MOMM*%%ADD10C,1*%\n%SRX100Y100I3000J3000*%D10*X1000000Y0D02*G75G03I-1000000J0D01*" })
    {
        Reading r (text);
        EXPECT_TRUE (r.result.IsFailed()) << text;
        EXPECT_TRUE (r.Says (";ERROR: SR; line:2")) << text << " wrote " << r.job.GetOutput().GetText();
        EXPECT_TRUE (r.result.message.contains ("line 2")) << r.result.message;
    }
}

TEST (GerberConverter, ANegativeImageFailsTheImportWithItsLine)
{
    // Isolation milling cuts around the copper as drawn; a negative image
    // would be cut inside out, so the operator is told before any cut.
    Conversion negative ("%FSLAX33Y33*MOMM*%\n%ADD10C,1*%\n%IPNEG*%\nD10*X0Y0D03*X5000Y0D03*\n");
    EXPECT_TRUE (negative.result.IsFailed());
    EXPECT_TRUE (negative.result.message.contains ("negative")) << negative.result.message;
    EXPECT_TRUE (negative.result.message.contains ("line 3")) << negative.result.message;
    EXPECT_TRUE (negative.Has (";ERROR: IPNEG negative image; line:3")) << negative.job.GetOutput().GetText();
    EXPECT_EQ (negative.Count ("G0"), 0) << negative.job.GetOutput().GetText();
}

TEST (GerberConverter, ProgramsOfTheTypicalOptions)
{
    // A missing file fails and writes nothing.
    {
        CorvantixTest::TempFolder folder;
        ImportJob job;
        Gerber2GCode converter (defaults (folder.File ("missing.gbr")), ImportSettings {});
        EXPECT_TRUE (converter.Convert (job).IsFailed());
        EXPECT_FALSE (job.HasBegun());
        EXPECT_EQ (job.GetOutput().GetLineCount(), 0);
    }

    // Nothing chosen: no elements.
    Conversion empty (twoPads, [] (ImportGerberData& d) { d.CutModeIsolation = false; });
    ASSERT_TRUE (empty.result.IsSuccess());
    EXPECT_EQ (empty.lines, (std::vector<std::string> { "%", "(no elements)", "%" }));

    // Isolation of the default tool: one contour per pad, its header first.
    Conversion isolation (twoPads);
    ASSERT_TRUE (isolation.result.IsSuccess()) << isolation.result.message;
    EXPECT_EQ (isolation.lines.front(), "%");
    EXPECT_EQ (isolation.lines.back(), "%");
    EXPECT_TRUE (isolation.Has (";  Isolation   : Tool: 3; Dia: 0.2000 mm"));
    EXPECT_EQ (isolation.Count ("G00 X") + isolation.Count ("G0 X"), 2) << isolation.job.GetOutput().GetText();

    // Overlapping pads give one contour; a clear pad in a region a hole in it.
    Conversion overlapping ("%FSLAX33Y33*MOMM*%%ADD10C,2*%D10*X0Y0D03*X1000Y0D03*");
    EXPECT_EQ (overlapping.Count ("G00 X") + overlapping.Count ("G0 X"), 1);
    Conversion hole ("%FSLAX33Y33*MOMM*%%ADD10C,2*%G36*X-5000Y-5000D02*X5000Y-5000D01*X5000Y5000D01*X-5000Y5000D01*"
                     "X-5000Y-5000D01*G37*D02*%LPC*%D10*X0Y0D03*");
    EXPECT_EQ (hole.Count ("G00 X") + hole.Count ("G0 X"), 2);

    // Marks and drills at the pads, mirrored about the board width.
    Conversion marks (twoPads, [] (ImportGerberData& d)
    {
        d.CutModeIsolation = false;
        d.MarkPadsCircle = true;
        d.DrillPadsCircle = true;
        d.Mirror = true;
        d.PCBSizeX = 100.0;
    });
    EXPECT_TRUE (marks.Has (";  MarkPads    : Tool: 1"));
    EXPECT_TRUE (marks.Has (";  DrillPads   : Tool: 2"));
    const std::string text = marks.job.GetOutput().GetText();
    EXPECT_NE (text.find ("G00 X80.0 Y5.0"), std::string::npos) << text;
    EXPECT_NE (text.find ("G00 X90.0\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("Z-3.0"), std::string::npos) << text;

    // Without a board width every layer mirrors about the file's own X zero.
    Conversion zero (twoPads, [] (ImportGerberData& d)
    {
        d.CutModeIsolation = false;
        d.MarkPadsCircle = true;
        d.Mirror = true;
    });
    EXPECT_NE (zero.job.GetOutput().GetText().find ("X-10.0 Y5.0"), std::string::npos) << zero.job.GetOutput().GetText();

    // A read error fails the import.
    Conversion bad ("%FSLAX33Y33*MOMM*%%ADD10C,2*%D10*X0Y0D03*G00X1Y1*");
    EXPECT_TRUE (bad.result.IsFailed());
    EXPECT_TRUE (bad.result.message.contains ("ERROR: G")) << bad.result.message;
}

TEST (GerberConverter, PassesAndClearing)
{
    // Passes of 0 run one; three passes lie 0.8 tool radius apart.
    for (const int passes : { -1, 0, 1, 3 })
    {
        Conversion c ("%FSLAX33Y33*MOMM*%%ADD10C,2*%D10*X0Y0D03*",
                      [passes] (ImportGerberData& d) { d.CutModePasses = passes; });
        EXPECT_EQ (c.Count ("G00 X") + c.Count ("G0 X"), std::max (1, passes)) << passes;
    }

    // Centre lines follow the tracks; the outline runs half a tool outside.
    Conversion lines ("%FSLAX33Y33*MOMM*%%ADD10C,0.3*%D10*X0Y0D02*X10000Y0D01*", [] (ImportGerberData& d)
    {
        d.CutModeIsolation = false;
        d.CutModeCenterline = true;
    });
    EXPECT_TRUE (lines.Has (";  Centerline  : Tool: 3; Dia: 0.2000 mm"));
    EXPECT_NE (lines.job.GetOutput().GetText().find ("X10.0"), std::string::npos);

    // Clearing: scan lines between the contours and the box of the board.
    Conversion clearing ("%FSLAX33Y33*MOMM*%%ADD10C,2*%D10*X0Y0D03*X10000Y0D03*", [] (ImportGerberData& d)
    {
        d.CutModeIsolation = false;
        d.ClearCopperOutline = false;
        d.ClearCopperEnabled = true;
        d.ClearCopperBorder = 2.0;
        d.ClearCopperToolDiameter = 1.0;
    });
    ASSERT_TRUE (clearing.result.IsSuccess());
    EXPECT_TRUE (clearing.Has (";  ClearCopper : Tool: 4; Dia: 1.0000 mm"));
    // Every clearing move stays in the box and out of the copper (grown by
    // the clearing distance and the inset).
    const double reach = (0.2 / 2 + 1.0) / 2 + 1.0 + 0.4;
    int inside = 0, moves = 0;
    for (const auto& l : clearing.lines)
    {
        if (l.rfind ("G01 X", 0) != 0 && l.rfind ("G1 X", 0) != 0)
            continue;
        double x = 0, y = 0;
        if (std::sscanf (l.c_str() + l.find ('X') + 1, "%lf Y%lf", &x, &y) != 2)
            continue;
        ++moves;
        for (const double cx : { 0.0, 10.0 })
            if (std::hypot (x - cx, y) < 1.0 + (0.2 / 2 + 1.0) / 2 - 1e-6 && std::hypot (x - cx, y) > 0.0)
                ++inside;
        EXPECT_LE (std::fabs (y), 1.0 + reach + 2.0);
    }
    EXPECT_GT (moves, 5);
    EXPECT_EQ (inside, 0);

    // The progress of an isolation-only import runs from 0.5 on; a false
    // answer cancels and leaves no program.
    Conversion progress (twoPads);
    ASSERT_FALSE (progress.values.empty());
    EXPECT_DOUBLE_EQ (progress.values.back(), 0.99);
    Conversion cancelled (twoPads, {}, [] (double f) { return f < 0.5; });
    EXPECT_TRUE (cancelled.result.IsCancelled());

    // The pass count is stored as given: beyond the import's limit the
    // import fails before the first pass and writes no move.
    Conversion endless ("%FSLAX33Y33*MOMM*%%ADD10C,2*%D10*X0Y0D03*", [] (ImportGerberData& d) { d.CutModePasses = 2000000000; });
    EXPECT_TRUE (endless.result.IsFailed());
    EXPECT_TRUE (endless.result.message.contains ("100000 passes")) << endless.result.message;
    EXPECT_EQ (endless.Count ("G"), 0);
}

#include "core/TextEncoding.h"
#include "support/MalformedUtf8.h"

TEST (GerberReader, BytesThatAreNotUtf8AreReadAsAnyOtherUnknownText)
{
    // Each file reads as the same file with a letter in place of the bytes:
    // in an aperture definition they make it wrong, in a comment they mean
    // nothing, and what the reader writes is text.
    // The bytes also end a block after texts of four lengths, so that one
    // of them ends its string's storage exactly.
    const std::string files[] = { "%ADD@*%", "%MOMM*%%ADD10C,1X@*%D10*X0Y0D03*", "%MOMM*%%ADD1@0C,1*%D10*X0Y0D03*",
                                  "%MOMM*%%FSLAX33Y33*%G04 @*%ADD10C,1*%D10*X1000Y0D03*", "%ADD10C,1@%",
                                  "%ADD10C,12@%", "%ADD10C,123@%", "%ADD10C,1234@%", "%ADD@%", "%ADD\xC8\xCE%" };
    for (const auto& c : MalformedUtf8::Cases())
        for (const auto& file : files)
        {
            SCOPED_TRACE (std::string (c.what) + " in " + file);
            auto withBytes = file;
            auto withLetter = file;
            if (const auto at = file.find ('@'); at != std::string::npos)
            {
                withBytes.replace (at, 1, c.bytes);
                withLetter.replace (at, 1, "Q");
            }
            Reading bytes (withBytes);
            Reading letter (withLetter);
            EXPECT_EQ (bytes.result.IsSuccess(), letter.result.IsSuccess());
            EXPECT_EQ (bytes.converter.GetObjects().size(), letter.converter.GetObjects().size());
            EXPECT_EQ (bytes.converter.GetApertures().size(), letter.converter.GetApertures().size());
            const auto& text = bytes.job.GetOutput().GetText();
            EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (text.data(), text.size())) << text;
        }
}
