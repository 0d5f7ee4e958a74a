// The DXF export: polylines from runs of feed moves, arcs as bulges of at
// most half a turn, the splits at height changes, forced 2D, a program
// stopped by an error; and the drawings of tests/data/import/export checked
// against ezdxf's reading (dxf_oracle.py) and the interpreter's toolpath.
#include "ExportTestSupport.h"

#include "import/export/GCode2Dxf.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include "support/TestPaths.h"

using namespace ExportTest;

namespace
{
// The temporary folder lives just for this call, so the drawing is parsed in the return statement,
// before the folder goes away. If the export wrote no file, ReadDxf gets an empty text and the
// result has no polylines and complete false. The caller's program is left usable, and tests
// export the same one again with other options.
DxfDrawing Export (Program& program, bool interpolateArcs, bool force2D, ProgramExportResult* result = nullptr)
{
    CorvantixTest::TempFolder folder;
    ExportDXFData options;
    options.File = folder.File ("path.dxf");
    options.InterpolateArcs = interpolateArcs;
    options.Force2D = force2D;
    const ProgramExportResult r = GCode2Dxf (options).Run (program.setup);
    if (result != nullptr)
        *result = r;
    return ReadDxf (options.File);
}

// Bulges and flags are dropped here, so a test that cares about them has to check them on the
// DxfPolyline itself. Callers compare the result with ==, which means the coordinates have to
// match exactly.
std::vector<std::vector<double>> Vertices (const DxfPolyline& p)
{
    std::vector<std::vector<double>> v;
    for (const auto& x : p.vertices)
        v.push_back ({ x.x, x.y, x.z });
    return v;
}
}

TEST (GCode2Dxf, FeedRunsBecomePolylinesBetweenTraverses)
{
    // The closing G0 Z5 ends the run. The two feeds after the traverse to the origin give three
    // vertices, because the traverse's end point is the first one.
    Program p ({ "G21 G90 G17", "G1 X3 Y3 F100", "G0 X0 Y0 Z0", "G1 X10 F100", "G1 Y10", "G0 Z5", "M30" });
    ProgramExportResult r;
    const auto d = Export (p, false, false, &r);
    EXPECT_TRUE (r.IsWritten());
    EXPECT_TRUE (r.complete);
    ASSERT_TRUE (d.complete);
    // The feed before the first traverse only says where the path starts.
    ASSERT_EQ (d.polylines.size(), 1u);
    const auto& line = d.polylines[0];
    EXPECT_EQ (line.layer, "Feed");
    EXPECT_EQ (line.flags, 8) << "a 3D polyline";
    EXPECT_EQ (Vertices (line), (std::vector<std::vector<double>> { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }));
    for (const auto& v : line.vertices)
        EXPECT_EQ (v.flags, 32);
}

TEST (GCode2Dxf, ArcsAreBulgesOfAtMostHalfATurnOrSegments)
{
    // The start is (10, 0) and I5 puts the centre at (15, 0), so the radius is 5 and the far side
    // of the circle is (20, 0). That far point is where the full turn is cut into two halves.
    Program circle ({ "G21 G90 G17", "G0 X10 Y0 Z0", "G2 X10 Y0 I5 J0 F100", "G0 Z5", "M30" });
    auto d = Export (circle, false, false);
    ASSERT_EQ (d.polylines.size(), 1u);
    EXPECT_EQ (d.polylines[0].flags, 0) << "flat, with bulges";
    EXPECT_EQ (Vertices (d.polylines[0]), (std::vector<std::vector<double>> { { 10, 0, 0 }, { 20, 0, 0 }, { 10, 0, 0 } }));
    // A bulge is the tangent of a quarter of the arc's angle, negative when clockwise. Half a turn
    // gives tan(180°/4) = 1, hence -1 for G2. A full turn has no finite bulge, which is why one
    // segment cannot hold it. The value sits on the vertex where the arc starts, so the last
    // vertex has 0.
    EXPECT_NEAR (d.polylines[0].vertices[0].bulge, -1.0, 1e-12);
    EXPECT_NEAR (d.polylines[0].vertices[1].bulge, -1.0, 1e-12);
    EXPECT_EQ (d.polylines[0].vertices[2].bulge, 0.0);

    // With interpolation the same circle is a 3D polyline of short segments on the circle.
    d = Export (circle, true, false);
    ASSERT_EQ (d.polylines.size(), 1u);
    EXPECT_EQ (d.polylines[0].flags, 8);
    // The bulge form needs three vertices for this circle, so a count above six shows that the arc
    // was really cut into short pieces.
    EXPECT_GT (d.polylines[0].vertices.size(), 6u);
    for (const auto& v : d.polylines[0].vertices)
    {
        EXPECT_NEAR (std::hypot (v.x - 15.0, v.y), 5.0, 1e-9);
        EXPECT_EQ (v.bulge, 0.0);
    }

    // A helix and an arc in the XZ plane are always segments.
    for (const auto& text : { std::vector<std::string> { "G21 G90 G17", "G0 X10 Y0 Z0", "G2 X10 Y0 Z-2 I5 J0 F100", "M30" },
                              std::vector<std::string> { "G21 G90 G18", "G0 X10 Y0 Z0", "G2 X20 Z0 I5 K0 F100", "M30" } })
    {
        // A bulge describes an arc lying flat in the polyline's own plane. The first program sinks
        // by 2 while it turns and the second turns half a circle in XZ, so neither fits, even with
        // interpolation switched off.
        Program other (text);
        d = Export (other, false, false);
        ASSERT_EQ (d.polylines.size(), 1u);
        EXPECT_EQ (d.polylines[0].flags, 8);
        EXPECT_GT (d.polylines[0].vertices.size(), 3u);
    }
}

TEST (GCode2Dxf, HeightChangesSplitArcRunsUnlessForced2D)
{
    // An arc run at Z0, then a line down to Z-1: the arc polyline closes flat
    // and a 3D polyline starts at the arc's end.
    Program p ({ "G21 G90 G17", "G0 X0 Y0 Z0", "G1 X10 F100", "G3 X15 Y5 I0 J5", "G1 Z-1", "G1 X20", "G0 Z5",
                 "G0 X0 Y20", "G1 Z-3", "G1 X10", "M30" });
    // The two traverses in a row, G0 Z5 and G0 X0 Y20, leave no empty polyline between them. The
    // third polyline starts where the last of them ends, at (0, 20, 5).
    auto d = Export (p, false, false);
    ASSERT_EQ (d.polylines.size(), 3u);
    EXPECT_EQ (d.polylines[0].flags, 0);
    EXPECT_EQ (Vertices (d.polylines[0]), (std::vector<std::vector<double>> { { 0, 0, 0 }, { 10, 0, 0 }, { 15, 5, 0 } }));
    // The arc runs counterclockwise from (10, 0) about (10, 5) to (15, 5), a quarter turn. Its
    // bulge is therefore tan(90°/4) = tan(π/8), about 0.414 and positive, stored on the vertex
    // where the arc begins.
    EXPECT_NEAR (d.polylines[0].vertices[1].bulge, std::tan (M_PI / 8.0), 1e-12);
    EXPECT_EQ (d.polylines[1].flags, 8);
    EXPECT_EQ (Vertices (d.polylines[1]), (std::vector<std::vector<double>> { { 15, 5, 0 }, { 15, 5, -1 }, { 20, 5, -1 } }));
    EXPECT_EQ (Vertices (d.polylines[2]), (std::vector<std::vector<double>> { { 0, 20, 5 }, { 0, 20, -3 }, { 10, 20, -3 } }));

    // Forced 2D: every height 0, and only the traverse splits.
    d = Export (p, false, true);
    ASSERT_EQ (d.polylines.size(), 2u);
    for (const auto& line : d.polylines)
        for (const auto& v : line.vertices)
            EXPECT_EQ (v.z, 0.0);
    // With heights dropped, the plunge at (15, 5) has no length, so that point appears once and
    // the arc and the line after it stay in one polyline.
    EXPECT_EQ (Vertices (d.polylines[0]),
               (std::vector<std::vector<double>> { { 0, 0, 0 }, { 10, 0, 0 }, { 15, 5, 0 }, { 20, 5, 0 } }));
}

TEST (GCode2Dxf, AnErrorEndsTheDrawingWithWhatCameBefore)
{
    Program p ({ "G21 G90 G17", "G0 X0 Y0 Z0", "G1 X10 F100", "G1 Y10", "G1 X[1/0", "G1 X50", "M30" });
    ProgramExportResult r;
    const auto d = Export (p, false, false, &r);
    // A G-code error still counts as written, and complete is what tells a cut-off drawing from a
    // whole one. The move to X50 after the bad block must not show up in the vertices.
    EXPECT_TRUE (r.IsWritten());
    EXPECT_FALSE (r.complete);
    EXPECT_NE (r.error.find ("Line 5"), std::string::npos) << r.error;
    EXPECT_TRUE (d.complete) << "the file ends properly";
    ASSERT_EQ (d.polylines.size(), 1u);
    EXPECT_EQ (Vertices (d.polylines[0]), (std::vector<std::vector<double>> { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }));

    // An empty program writes nothing; a folder that does not exist cannot be written.
    Program empty;
    CorvantixTest::TempFolder folder;
    ExportDXFData options;
    options.File = folder.File ("empty.dxf");
    EXPECT_EQ (GCode2Dxf (options).Run (empty.setup).outcome, ProgramExportResult::Outcome::nothing);
    EXPECT_FALSE (options.File.exists());
    options.File = folder.File ("missing/path.dxf");
    // This is the program that was written successfully above, so the outcome comes from the
    // missing folder and not from a lack of moves.
    EXPECT_EQ (GCode2Dxf (options).Run (p.setup).outcome, ProgramExportResult::Outcome::notWritten);
}

//==============================================================================
namespace
{
// One reference file as ReadReference parses it. For a polyline, vertices holds the stored points
// with their bulges, to compare with our file value by value, and flattened holds the same curve
// as straight pieces, to measure distances against.
struct Reference
{
    struct Line
    {
        bool flat = false;
        std::vector<DxfVertex> vertices;
        std::vector<std::vector<double>> flattened;
    };
    // Starts at -1 so that a reference file without an audit line fails the check for 0 errors
    // instead of passing unnoticed.
    int auditErrors = -1;
    std::vector<Line> lines;
};

// Reads a line-based text whose first word gives the kind of record. V and P lines belong to the
// latest POLYLINE line, so order matters, and those before the first POLYLINE are ignored.
Reference ReadReference (const juce::File& file)
{
    Reference r;
    for (const auto& text : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        // Indexing a juce::StringArray past its end gives an empty string, so a blank line matches
        // no record and a missing number reads as 0.
        const auto f = juce::StringArray::fromTokens (text, " ", "");
        if (f[0] == "audit")
            r.auditErrors = f[2].getIntValue();
        else if (f[0] == "POLYLINE")
            r.lines.push_back ({ f[1] == "2d", {}, {} });
        else if (f[0] == "V" && ! r.lines.empty())
            r.lines.back().vertices.push_back ({ f[1].getDoubleValue(), f[2].getDoubleValue(), f[3].getDoubleValue(),
                                                 f[4].getDoubleValue(), 0 });
        else if (f[0] == "P" && ! r.lines.empty())
            r.lines.back().flattened.push_back ({ f[1].getDoubleValue(), f[2].getDoubleValue(), f[3].getDoubleValue() });
    }
    return r;
}

// Projects p onto the line through a and b and clamps the position t to the segment. For p (13, 4,
// 0), a (0, 0, 0) and b (10, 0, 0), t is 130 / 100 = 1.3, clamped to 1, so the distance is taken
// to b and is 5. The points need three coordinates.
double DistanceToSegment (const std::vector<double>& p, const std::vector<double>& a, const std::vector<double>& b)
{
    double ab[3], ap[3], len2 = 0, t = 0;
    for (int i = 0; i < 3; ++i)
    {
        ab[i] = b[(size_t) i] - a[(size_t) i];
        ap[i] = p[(size_t) i] - a[(size_t) i];
        len2 += ab[i] * ab[i];
        t += ab[i] * ap[i];
    }
    // A segment can have no length, for instance a plunge whose heights were set to 0. Then t
    // stays 0 and the result is the distance to a, without a division by zero.
    t = len2 > 0 ? juce::jlimit (0.0, 1.0, t / len2) : 0.0;
    double d2 = 0;
    for (int i = 0; i < 3; ++i)
        d2 += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
    return std::sqrt (d2);
}

/** The distance from p to the nearest of the polylines. */
double DistanceToPaths (const std::vector<double>& p, const std::vector<std::vector<std::vector<double>>>& paths)
{
    // Paths with fewer than two points have no segment and add nothing. If none has a segment,
    // this huge value is returned and the callers' upper bounds fail.
    double best = 1e300;
    for (const auto& path : paths)
        for (size_t i = 0; i + 1 < path.size(); ++i)
            best = std::min (best, DistanceToSegment (p, path[i], path[i + 1]));
    return best;
}
}

TEST (ExportDxfOracle, DrawingsMatchEzdxfsReadingAndTheToolpath)
{
    const juce::File data = juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tests/data/import/export");
    // The name is part of the reference file's name, as in pocket.arcs.ezdxf, so a new set needs a
    // matching data file for both programs.
    struct Options { const char* name; bool interpolate, force2D; };
    const Options sets[] = { { "arcs", false, false }, { "segments", true, false }, { "flat", false, true } };
    CorvantixTest::TempFolder folder;

    for (const char* name : { "pocket", "arcs" })
        for (const auto& set : sets)
        {
            SCOPED_TRACE (std::string (name) + "." + set.name);
            // The drawing as the tool (the export command's exporter) writes it now.
            const juce::File drawing = folder.File ((std::string (name) + "." + set.name + ".dxf").c_str());
            juce::StringArray command { CorvantixTest::BuiltTool ("gcode-export").getFullPathName(),
                                        "--set", juce::String ("exportDXF_InterpolateArcs=") + (set.interpolate ? "1" : "0"),
                                        "--set", juce::String ("exportDXF_Force2D=") + (set.force2D ? "1" : "0"),
                                        data.getChildFile (juce::String (name) + ".ngc").getFullPathName(),
                                        drawing.getFullPathName() };
            const auto run = CorvantixTest::RunTool (command, true);
            ASSERT_TRUE (run.finished);
            ASSERT_EQ (run.exitCode, 0u) << run.output;

            const Reference ref = ReadReference (data.getChildFile (juce::String (name) + "." + set.name + ".ezdxf"));
            EXPECT_EQ (ref.auditErrors, 0);
            const DxfDrawing ours = ReadDxf (drawing);
            // The counts are asserted, not just expected, because the loops below index our
            // polylines and vertices by the reference's sizes.
            ASSERT_EQ (ours.polylines.size(), ref.lines.size());
            std::vector<std::vector<std::vector<double>>> paths;
            for (size_t i = 0; i < ref.lines.size(); ++i)
            {
                const auto& theirs = ref.lines[i];
                EXPECT_EQ (ours.polylines[i].flags == 0, theirs.flat);
                ASSERT_EQ (ours.polylines[i].vertices.size(), theirs.vertices.size());
                for (size_t v = 0; v < theirs.vertices.size(); ++v)
                {
                    const auto& a = ours.polylines[i].vertices[v];
                    const auto& b = theirs.vertices[v];
                    // A flat polyline keeps its height once, in its header, which ReadDxf stores
                    // as elevation; a 3D one has it in the vertices.
                    const double z = theirs.flat ? ours.polylines[i].elevation : a.z;
                    EXPECT_NEAR (a.x, b.x, 1e-8);
                    EXPECT_NEAR (a.y, b.y, 1e-8);
                    EXPECT_NEAR (z, b.z, 1e-8);
                    EXPECT_NEAR (a.bulge, b.bulge, 1e-10);
                }
                paths.push_back (theirs.flattened);
            }

            // Every feed point of the toolpath lies on ezdxf's flattened
            // drawing (ezdxf draws a bulge as cubic curves, a few micrometres
            // off the circle), and every flattened point near the toolpath
            // (within the chord tolerance of the toolpath's arc segments).
            Program program;
            program.lines.LoadFromFile (data.getChildFile (juce::String (name) + ".ngc").getFullPathName().toWideCharPointer());
            const auto toolpath = program.Toolpath();
            // Collects the feed points as one path per traverse. The first entry stays empty,
            // since feeds before the first traverse are skipped.
            std::vector<std::vector<std::vector<double>>> cut (1);
            bool traversed = false;
            for (const auto& point : toolpath)
            {
                std::vector<double> p { point.position[0], point.position[1], set.force2D ? 0.0 : point.position[2] };
                if (point.kind == Interpreter::InterpreterPosCls::kindRapid)
                {
                    traversed = true;
                    // The new path begins with the traverse's end point, because the next feed
                    // starts there. Without it the first cut of the run would have no segment to
                    // compare with.
                    cut.emplace_back (1, p);
                    continue;
                }
                // The exporter does not draw feeds before the first traverse, so these points have
                // no counterpart in the drawing.
                if (! traversed)
                    continue;
                cut.back().push_back (p);
                EXPECT_LT (DistanceToPaths (p, paths), 0.003) << p[0] << " " << p[1] << " " << p[2];
            }
            // This reverse check catches drawn pieces that the program never cuts, which the check
            // above cannot see. The extra 1e-3 leaves room for ezdxf's own deviation from the
            // circle.
            const double chord = program.setup.options.PreviewTolerance + 1e-3;
            for (const auto& path : paths)
                for (const auto& p : path)
                    EXPECT_LT (DistanceToPaths (p, cut), chord) << p[0] << " " << p[1] << " " << p[2];
        }
}

TEST (GCode2Dxf, DrawsEveryPassPastThePreviewLimitsAndNothingForAProgramThatNeverEnds)
{
    for (const auto& text : LongLoops())
    {
        SCOPED_TRACE (text[3]);
        Program p (text);
        WithPreviewLimits (p);
        ProgramExportResult r;
        const auto d = Export (p, false, true, &r);
        EXPECT_TRUE (r.IsWritten());
        EXPECT_TRUE (r.complete);
        ASSERT_EQ (d.polylines.size(), 1u);
        // The traverse's end point plus 300 passes make 301 vertices, so points along one straight
        // line are not merged. The last X is 300 × 0.1 = 30.
        ASSERT_EQ (d.polylines[0].vertices.size(), 301u);
        EXPECT_NEAR (d.polylines[0].vertices.back().x, 30.0, 1e-9);
    }

    CorvantixTest::TempFolder folder;
    ExportDXFData options;
    options.File = folder.File ("path.dxf");
    for (const auto& text : EndlessPrograms())
    {
        SCOPED_TRACE (text[text.size() - 2]);
        Program p (text);
        WithPreviewLimits (p);
        // The second program loops without moving, so a count of points could not end it and the
        // time limit has to.
        p.setup.timeLimitMs = 50;
        // Unlike a G-code error, which keeps the part drawn so far, running out of time discards
        // the drawing.
        const ProgramExportResult r = GCode2Dxf (options).Run (p.setup);
        EXPECT_EQ (r.outcome, ProgramExportResult::Outcome::timedOut);
        EXPECT_NE (r.error.find ("has not ended within 50 ms"), std::string::npos) << r.error;
        EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 0) << "no file, no temporary file";
    }
}
