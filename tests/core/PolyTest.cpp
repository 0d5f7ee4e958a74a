/*
 * Exercises one polyline from the level of single vertices up to files on disk. A vertex holds the
 * point where its segment ends, along with that segment's arc centre and direction, so reversing,
 * closing, mirroring and smoothing must keep arc data on the right vertex. Shapes with known
 * geometry are built by two small helpers, and results are compared exactly where the arithmetic
 * allows it and within a tolerance elsewhere. The file tests write into a temporary folder and
 * check returned counts together with what is on disk.
 */
#include "core/Poly.h"

#include "support/ScopedLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

using namespace Corvantix;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Sets X, Y and Z only; the other six axes stay NaN, which later tests use to check how undefined
// axes are handled.
Vertex Straight (double x, double y) { return Vertex (x, y, 0.0); }
// The centre is an absolute point, not an offset from the start. Direction 1 is counter-clockwise,
// -1 clockwise and 0 a straight line; the arc starts at the end of the vertex before.
Vertex Arc (double x, double y, double cx, double cy, int dir)
{
    return Vertex (VECTOR (x, y, 0.0), VECTOR (cx, cy, 0.0), dir);
}

// Reads the bytes unconverted, so an exact comparison also covers line endings. A failed read
// gives an empty string and shows up as a mismatch.
std::string ReadFile (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString().toStdString();
}
}

TEST (PolyVertex, ConstructorsAndEquality)
{
    const Vertex undefined;
    EXPECT_TRUE (undefined.end.IsAllNaN());
    EXPECT_FALSE (undefined.centre.IsAnyDefined());

    const Vertex v (1, 2, 3);
    EXPECT_TRUE (std::isnan (v.end[3]));
    // A vertex without an arc reports radius 0, not NaN.
    EXPECT_EQ (v.Radius(), 0.0);

    Vertex tagged (VECTOR (3, 4, 0), VECTOR (0, 0, 0), 1, 7);
    EXPECT_DOUBLE_EQ (tagged.Radius(), 5.0);
    const Vertex copy (tagged);
    EXPECT_EQ (copy, tagged);
    // Passing false copies all but the tag, which falls back to 0. The tag takes part in equality,
    // so the two differ.
    const Vertex untagged (tagged, false);
    EXPECT_EQ (untagged.tag, 0);
    EXPECT_NE (untagged, tagged);

    Vertex near (tagged);
    // Coordinates compare with a tolerance, and 5e-10 lies within it; a changed direction makes
    // the vertices unequal.
    near.end.AddX (5e-10);
    EXPECT_EQ (near, tagged);
    near.direction = -1;
    EXPECT_NE (near, tagged);
}

TEST (PolyLine, ListAccessAndFlags)
{
    Poly p;
    EXPECT_EQ (p.GetVertex (0), nullptr);
    EXPECT_EQ (p.GetLastVertex(), nullptr);
    EXPECT_TRUE (p.GetPosition (3).IsAllNaN());
    // A null vertex is ignored: the copy further down counts just the four vertices added after
    // it.
    p.AddVertexCopy (nullptr);
    p.AddVertex (Straight (0, 0));
    p.AddVertex (Straight (1, 0));
    p.AddVertex (Straight (1, 1));
    EXPECT_FALSE (p.IsClosed());
    p.AddVertex (Straight (0, 0));
    EXPECT_TRUE (p.IsClosed());
    // The index counts back from the last vertex: 0 is the last and -1 the one before it, here (1,
    // 1). A positive index lies past the end and gives null.
    EXPECT_EQ (p.GetVertexFromEnd (-1)->end[1], 1.0);
    EXPECT_EQ (p.GetVertexFromEnd (1), nullptr);

    p.SetStrokeWidth (-2);
    EXPECT_EQ (p.GetStrokeWidth(), 2.0);
    p.SetFilled (1);
    p.SetMark (2);

    Poly q;
    q.AddVertex (Straight (9, 9));
    // CopyTo appends and does not replace: it returns the 4 vertices copied, and q grows from 1 to
    // 5. The fill and mark settings come along too.
    EXPECT_EQ (p.CopyTo (q), 4);
    EXPECT_EQ (q.GetCount(), 5);
    EXPECT_EQ (q.GetFilled(), 1);
    EXPECT_EQ (q.GetMark(), 2);

    ClipperLib::Path path;
    EXPECT_EQ (q.ToClipperPath (path), 5);
    // Clipper paths hold integers, so coordinates are multiplied by 1,000,000 and 9 becomes
    // 9000000. Height is lost on the way, which is why AddClipperPath takes one as an argument.
    EXPECT_EQ (path[0].X, 9000000);
    Poly r;
    EXPECT_EQ (r.AddClipperPath (path, 2.5), 5);
    EXPECT_EQ (r.GetVertex (0)->end[2], 2.5);

    p.Clear();
    EXPECT_EQ (p.GetCount(), 0);
    EXPECT_EQ (p.GetMark() + p.GetFilled(), 0);
    EXPECT_EQ (p.GetStrokeWidth(), 0.0);
}

TEST (PolyLine, BoundsIncludeArcExtremes)
{
    Poly circle;
    circle.AddVertex (Straight (3, 2));
    circle.AddVertex (Arc (3, 2, 1, 2, 1));  // full counter-clockwise circle of radius 2 about (1, 2)
    POSITION min, max;
    // GetBounds only widens the values it is given, so they must start at the opposite extremes.
    min.SetHighest();
    max.SetLowest();
    circle.GetBounds (min, max);
    EXPECT_DOUBLE_EQ (min[0], -1.0);
    EXPECT_DOUBLE_EQ (max[0], 3.0);
    EXPECT_DOUBLE_EQ (min[1], 0.0);
    EXPECT_DOUBLE_EQ (max[1], 4.0);
    EXPECT_DOUBLE_EQ (max[2], 0.0);
    EXPECT_EQ (max[3], -GeomValue::largest);  // undefined axes never replace a bound

    // A clockwise quarter from (1, 0) to (0, -1) about the origin passes no axis direction.
    Poly quarter;
    quarter.AddVertex (Straight (1, 0));
    quarter.AddVertex (Arc (0, -1, 0, 0, -1));
    min.SetHighest();
    max.SetLowest();
    quarter.GetBounds (min, max);
    EXPECT_DOUBLE_EQ (min[1], -1.0);
    EXPECT_DOUBLE_EQ (max[0], 1.0);
    // The other way round it sweeps three quarters through +Y and -X.
    quarter.GetVertex (1)->direction = 1;
    // The bounds are deliberately not reset: the old ones are widened, from 0 to 1 at the top and
    // from 0 to -1 on the left.
    quarter.GetBounds (min, max);
    EXPECT_DOUBLE_EQ (max[1], 1.0);
    EXPECT_DOUBLE_EQ (min[0], -1.0);
}

TEST (PolyLine, ReverseCloseAndTransforms)
{
    Poly p;
    p.AddVertex (Straight (1, 0));
    p.AddVertex (Arc (0, 1, 0, 0, 1));
    // The quarter from (1, 0) to (0, 1) now runs from (0, 1) to (1, 0). Its direction moves to the
    // vertex that now ends the arc and changes sign, while the new first vertex becomes straight.
    p.Reverse();
    ASSERT_EQ (p.GetCount(), 2);
    EXPECT_EQ (p.GetVertex (0)->end[1], 1.0);
    EXPECT_EQ (p.GetVertex (0)->direction, 0);
    EXPECT_EQ (p.GetVertex (0)->centre, VECTOR (0, 0, 0));
    EXPECT_EQ (p.GetVertex (1)->direction, -1);
    EXPECT_EQ (p.GetVertex (1)->end[0], 1.0);

    Poly half;
    half.AddVertex (Straight (0, 0));
    half.AddVertex (Straight (2, 0));
    // A bulge of 1 closes with a half circle. The chord from (2, 0) back to (0, 0) is its
    // diameter, so the centre is the midpoint (1, 0).
    half.Close (1.0);
    ASSERT_EQ (half.GetCount(), 3);
    EXPECT_EQ (half.GetVertex (2)->direction, 1);
    EXPECT_NEAR (half.GetVertex (2)->centre.x, 1.0, 1e-12);
    EXPECT_NEAR (half.GetVertex (2)->centre.y, 0.0, 1e-12);

    Poly closed;
    closed.AddVertex (Straight (0, 0));
    closed.AddVertex (Straight (1, 0));
    closed.AddVertex (Straight (0, 0));
    closed.Close (0.0);
    EXPECT_EQ (closed.GetCount(), 3);

    // The first vertex's arc data is meaningless; the straight closing segment drops it.
    Poly open;
    open.AddVertex (Arc (0, 0, 5, 5, 1));
    open.AddVertex (Straight (1, 0));
    open.Close (0.0);
    ASSERT_EQ (open.GetCount(), 3);
    EXPECT_EQ (open.GetVertex (2)->direction, 0);

    Poly t;
    t.AddVertex (Straight (1, 0));
    t.AddVertex (Arc (0, 1, 0, 0, 1));
    // The following steps build on each other. Arc centres must follow every one of them, or the
    // arcs would no longer fit their end points.
    t.Translate (POSITION (1, 1, 1));
    EXPECT_EQ (t.GetVertex (1)->centre, VECTOR (1, 1, 1));
    // Mirroring reverses the sense of rotation, so the direction has to flip along with the X
    // values.
    t.MirrorX (0);
    EXPECT_EQ (t.GetVertex (1)->end[0], -1.0);
    EXPECT_EQ (t.GetVertex (1)->centre.x, -1.0);
    EXPECT_EQ (t.GetVertex (1)->direction, -1);
    t.ScaleXY (2);
    EXPECT_EQ (t.GetVertex (1)->centre.y, 2.0);
    // The first vertex went (1, 0), (2, 1), (-2, 1), (-4, 2); a quarter turn counter-clockwise
    // maps (x, y) to (-y, x), giving (-2, -4).
    t.RotateZ (pi / 2);
    EXPECT_NEAR (t.GetVertex (0)->end[0], -2.0, 1e-12);
    EXPECT_NEAR (t.GetVertex (0)->end[1], -4.0, 1e-12);

    Poly axes;
    axes.AddVertex (Vertex (POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9)));
    // XYZ and UVW are each cycled by one place, while ABC stays put.
    axes.RotateAxesForward();
    EXPECT_EQ (axes.GetPosition (0), POSITION (2, 3, 1, 4, 5, 6, 8, 9, 7));
    axes.RotateAxesBackward();
    EXPECT_EQ (axes.GetPosition (0), POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9));
    axes.CopyXYZToUVW();
    EXPECT_EQ (axes.GetPosition (0), POSITION (1, 2, 3, 4, 5, 6, 1, 2, 3));
    axes.ScaleAxes (POSITION (2, 2, 2, 1, 1, 1, 0, 0, 0));
    EXPECT_EQ (axes.GetPosition (0), POSITION (2, 4, 6, 4, 5, 6, 0, 0, 0));
}

TEST (PolyLine, SmoothRoundsOnlyGentleCorners)
{
    Poly right;
    right.AddVertex (Straight (0, 0));
    right.AddVertex (Straight (10, 0));
    right.AddVertex (Straight (10, 10));
    right.Smooth (0.01);
    EXPECT_EQ (right.GetCount(), 3);

    // A 5-degree left turn with long legs becomes a line and a tangent arc.
    const double e = 5.0 * pi / 180.0;
    Poly gentle;
    gentle.AddVertex (Straight (0, 0));
    gentle.AddVertex (Straight (100, 0));
    gentle.AddVertex (Straight (100 + 100 * std::cos (e), 100 * std::sin (e)));
    gentle.Smooth (0.01);
    ASSERT_EQ (gentle.GetCount(), 4);
    const Vertex& p1 = *gentle.GetVertex (1);
    const Vertex& p2 = *gentle.GetVertex (2);
    EXPECT_EQ (p1.direction, 0);
    EXPECT_EQ (p2.direction, 1);
    // The corner at (100, 0) is replaced by two tangent points, each d away along its leg. Here d
    // is about 0.02, so the line ends near 99.98.
    const double d = 2 * 0.01 / std::cos (e / 2);
    EXPECT_NEAR (p1.end[0], 100 - d, 1e-9);
    // Tangent: the centre lies straight above the first tangent point, equally far from both.
    EXPECT_NEAR (p2.centre.x, p1.end[0], 1e-9);
    EXPECT_NEAR (std::hypot (p2.end[0] - p2.centre.x, p2.end[1] - p2.centre.y), p2.centre.y, 1e-9);
}

TEST (PolyLine, InterpolateArcsReplacesArcsByChords)
{
    Poly p;
    p.AddVertex (Vertex (POSITION (10, 0, 0, 0, 0, 0, 0, 0, 0)));
    p.AddVertex (Vertex (POSITION (-10, 0, 4, 90, 0, 0, 0, 0, 0), VECTOR (0, 0, 0), 1));
    p.InterpolateArcs (0.01);
    // acos (0.999) is about 0.0447, and pi divided by that is about 70.2, rounded up to 71. The
    // count includes the start vertex, so the half circle becomes 70 chords.
    const int n = static_cast<int> (std::ceil (pi / std::acos (1 - 0.01 / 10)));
    ASSERT_EQ (p.GetCount(), n);
    for (int i = 1; i < p.GetCount(); ++i)
    {
        const Vertex& v = *p.GetVertex (i);
        EXPECT_EQ (v.direction, 0);
        EXPECT_NEAR (std::hypot (v.end[0], v.end[1]), 10.0, 1e-9);
        EXPECT_GE (v.end[1], -1e-9);
        // The other axes advance linearly with the chord index: halfway, at i = 35, Z is 2 and A
        // is 45. The last chord lands on the full 4 and 90.
        EXPECT_NEAR (v.end[2], 4.0 * i / (n - 1), 1e-9);
        EXPECT_NEAR (v.end[3], 90.0 * i / (n - 1), 1e-9);
    }

    Poly coarse;
    coarse.AddVertex (Straight (1, 0));
    coarse.AddVertex (Arc (0, 1, 0, 0, 1));
    // The tolerance exceeds the radius, so 1 - 5 / 1 = -4 has no arc cosine. The arc must still
    // collapse to a single chord that keeps its end point.
    coarse.InterpolateArcs (5.0);
    EXPECT_EQ (coarse.GetCount(), 2);
    EXPECT_EQ (coarse.GetVertex (1)->direction, 0);
}

TEST (PolyPointFile, TextLinesAndFileForm)
{
    Poly p;
    p.AddVertex (Vertex());
    Vertex a (POSITION::Undefined(), VECTOR (0, 0, 0), 1);
    a.end.SetX (1);
    a.end.SetY (2.5);
    p.AddVertex (a);
    p.AddVertex (Vertex (POSITION (2, 0.25, 1.0000004, 0, 0, 0, 0, 0, 0)));

    juce::StringArray lines;
    EXPECT_EQ (p.ToStringArray (lines), 3);
    // A vertex with no defined axis still takes a line, so line numbers and vertex indices stay in
    // step.
    EXPECT_EQ (lines[0], ";INVALID");
    EXPECT_EQ (lines[1], "X1.0 Y2.5 R1 CX0.0 CY0.0 ");
    EXPECT_EQ (lines[2], "X2.0 Y0.25 Z1.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 ");
    EXPECT_EQ (p.ToText(), lines.joinIntoString ("\n"));

    CorvantixTest::TempFolder dir;
    {
        // German number formatting uses a decimal comma, but the file must contain points whatever
        // the locale.
        CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
        EXPECT_EQ (p.SaveToFile (dir.Path ("p.txt")), 3);
    }
    EXPECT_EQ (ReadFile (dir.File ("p.txt")),
               ";INVALID\nX1.000000 Y2.500000 R1 CX0.000000 CY0.000000 \n"
               "X2.000000 Y0.250000 Z1.000000 A0.000000 B0.000000 C0.000000 U0.000000 V0.000000 W0.000000 \n");

    // Everything comes back, the arc vertex included.
    Poly back;
    EXPECT_EQ (back.LoadFromFile (dir.Path ("p.txt")), 3);
    ASSERT_EQ (back.GetCount(), 3);
    EXPECT_TRUE (back.GetVertex (0)->end.IsAllNaN());
    EXPECT_EQ (back.GetVertex (1)->end, p.GetVertex (1)->end);
    EXPECT_EQ (back.GetVertex (1)->direction, 1);
    EXPECT_EQ (back.GetVertex (1)->centre.x, 0.0);
    EXPECT_EQ (back.GetVertex (1)->centre.y, 0.0);
    // Z was 1.0000004 and the file keeps six decimals, so it comes back as 1.0 and needs the
    // tolerance.
    EXPECT_TRUE (back.GetVertex (2)->end.IsEqual (p.GetVertex (2)->end, 1e-6));

    Poly empty;
    // An empty polyline also returns 0 but leaves an empty file, so 0 alone does not tell failure
    // from nothing to write.
    EXPECT_EQ (empty.SaveToFile (dir.Path ("empty.txt")), 0);
    EXPECT_TRUE (dir.File ("empty.txt").existsAsFile());
    EXPECT_EQ (dir.File ("empty.txt").getSize(), 0);
}

TEST (PolyPointFile, ReadingRules)
{
    CorvantixTest::TempFolder dir;
    dir.File ("in.txt").replaceWithText (
        "X1 Y2\n"
        "\n"
        "x1y2;comment Q5\n"
        "X1 Q2\n"
        "Z 0x10 /rest\n"
        "X1 Y\n"
        "Xnan\n"
        "X1 R-1 CX0 cy-2.5\r\n"
        "Y0b101", false, false, "\n");
    Poly p;
    p.AddVertex (Straight (7, 7));
    // Three of the nine lines are dropped: Q is no known letter, Y lacks a number and nan is not
    // accepted. The blank line counts as an undefined vertex, which leaves 6. The earlier vertex
    // (7, 7) is replaced.
    EXPECT_EQ (p.LoadFromFile (dir.Path ("in.txt")), 6);
    ASSERT_EQ (p.GetCount(), 6);
    EXPECT_EQ (p.GetPosition (0)[1], 2.0);
    EXPECT_TRUE (p.GetPosition (1).IsAllNaN());
    EXPECT_EQ (p.GetPosition (2)[0], 1.0);
    EXPECT_TRUE (std::isnan (p.GetPosition (2)[2]));
    EXPECT_EQ (p.GetPosition (3)[2], 16.0);
    EXPECT_EQ (p.GetVertex (4)->direction, -1);
    EXPECT_EQ (p.GetVertex (4)->centre.y, -2.5);
    EXPECT_EQ (p.GetPosition (5)[1], 5.0);

    Poly missing;
    missing.AddVertex (Straight (1, 1));
    // The old vertices are cleared even when the file cannot be read.
    EXPECT_EQ (missing.LoadFromFile (dir.Path ("nothing.txt")), 0);
    EXPECT_EQ (missing.GetCount(), 0);
}

TEST (PolyPointFile, FailedSavesReportZeroAndKeepTheOldFile)
{
    CorvantixTest::TempFolder dir;
    Poly p;
    p.AddVertex (Straight (1, 2));
    p.AddVertex (Straight (3, 4));
    p.AddVertex (Straight (5, 1));

    EXPECT_EQ (p.SaveToFile (dir.Path ("no/such/folder/p.txt")), 0);
    EXPECT_EQ (p.SaveToStl (dir.Path ("no/such/folder/p.stl")), 0);

    // A folder in the way cannot be replaced by a file.
    dir.File ("taken").createDirectory();
    dir.File ("taken").getChildFile ("keep").replaceWithText ("x");
    EXPECT_EQ (p.SaveToFile (dir.Path ("taken")), 0);
    EXPECT_TRUE (dir.File ("taken").getChildFile ("keep").existsAsFile());
    // Counts files directly in the folder, so a leftover from the failed save would show here.
    EXPECT_EQ (dir.Folder().getNumberOfChildFiles (juce::File::findFiles), 0);

    dir.File ("old.txt").replaceWithText ("X9.000000 \n");
    EXPECT_EQ (p.SaveToFile (dir.Path ("old.txt")), 3);
    EXPECT_EQ (dir.File ("old.txt").loadFileAsString().substring (0, 10), "X1.000000 ");
}

TEST (PolyStl, BinaryFacetsOfTheTriangulation)
{
    CorvantixTest::TempFolder dir;
    Poly two;
    two.AddVertex (Straight (0, 0));
    two.AddVertex (Straight (1, 0));
    // Two points span no triangle, so no file is created at all.
    EXPECT_EQ (two.SaveToStl (dir.Path ("two.stl")), 0);
    EXPECT_FALSE (dir.File ("two.stl").exists());

    Poly p;
    p.AddVertex (Vertex (0, 0, 1));
    p.AddVertex (Vertex (4, 0.5, GeomValue::Undefined()));  // keeps the height before
    p.AddVertex (Vertex (3.5, 3, 2));
    p.AddVertex (Vertex (0.5, 4, 3));
    p.AddVertex (Vertex (2, 2, 5));
    const int facets = p.SaveToStl (dir.Path ("p.stl"));
    // The points are triangulated as a set, not as an outline: four lie on the hull and (2, 2)
    // inside, giving 2 * 5 - 2 - 4 = 4 triangles. Cutting up a five-sided outline would give 3.
    EXPECT_EQ (facets, 4);

    juce::MemoryBlock data;
    ASSERT_TRUE (dir.File ("p.stl").loadFileAsData (data));
    // Binary STL has an 80-byte header, a 4-byte little-endian count and 50 bytes per facet, here
    // 84 + 200 = 284.
    ASSERT_EQ (data.getSize(), 84u + 50u * unsigned (facets));
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ (bytes[i], 0);
    EXPECT_EQ (bytes[80] | (bytes[81] << 8) | (bytes[82] << 16) | (bytes[83] << 24), facets);

    auto floatAt = [bytes] (std::size_t offset)
    {
        float f;
        // Facets start at 84 + 50 * t, so floats are not always aligned and must be copied out
        // bytewise.
        std::memcpy (&f, bytes + offset, 4);
        return f;
    };
    for (int t = 0; t < facets; ++t)
    {
        // Within a facet, the normal fills bytes 0 to 11, the three corners 12 to 47 and the
        // attribute count the last two.
        const std::size_t base = 84 + 50 * std::size_t (t);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (floatAt (base + 4 * std::size_t (k)), 0.0f);
        float c[3][3];
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k)
                c[v][k] = floatAt (base + 12 + 12 * std::size_t (v) + 4 * std::size_t (k));
        // Every facet turns the same way (clockwise seen from +Z).
        const double cross = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]);
        EXPECT_LT (cross, 0.0);
        for (int v = 0; v < 3; ++v)
        {
            // Only the vertex without a height has X = 4, so this finds it in whatever facet it
            // lands; its Z must be the 1 of the vertex before it.
            if (c[v][0] == 4.0f)
            {
                EXPECT_EQ (c[v][2], 1.0f);
            }
        }
        EXPECT_EQ (bytes[base + 48], 0);
        EXPECT_EQ (bytes[base + 49], 0);
    }
}
