/*
 * Checks the DXF writer by reading its files back in two ways: as raw group pairs, for the exact
 * text and order, and through dxflib, for the polylines another program would see. Each test
 * writes into its own temporary folder, either by calling the writer directly (Open, BeginDrawing,
 * polylines, EndDrawing, Close) or through SaveToDxf of a polyline or a list. The target must be
 * read after Close, because only Close puts the finished file in its place. The last test covers
 * failed opens, a failed close and a writer dropped before Close.
 */
#include "import/other/DxfWriterCls.h"

#include "core/Poly.h"
#include "core/PolyList.h"
#include "support/ScopedLocale.h"
#include "support/TempFolder.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Corvantix;

namespace
{
/** What dxflib reads back: polylines with their vertices and bulges. */
struct Reader : DL_CreationAdapter
{
    // The flags are the polyline's group 70: 8 marks a 3D polyline, 0 a flat open one.
    struct Line { int flags; std::vector<DL_VertexData> vertices; std::string layer; };
    std::vector<Line> lines;

    void addPolyline (const DL_PolylineData& d) override { lines.push_back ({ d.flags, {}, getAttributes().getLayer() }); }
    void addVertex (const DL_VertexData& d) override
    {
        // dxflib reports a polyline before its vertices, so a vertex belongs to the last entry;
        // back() on an empty vector would be undefined.
        if (! lines.empty())
            lines.back().vertices.push_back (d);
    }
};

// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value.
Reader ReadBack (const juce::File& f)
{
    Reader r;
    DL_Dxf dxf;
    EXPECT_TRUE (dxf.in (f.getFullPathName().toStdString(), &r));
    return r;
}

/** The group pairs of the file, code and value, as text. */
std::vector<std::pair<int, std::string>> Groups (const juce::File& f)
{
    juce::StringArray lines;
    f.readLines (lines);
    std::vector<std::pair<int, std::string>> g;
    // A DXF file alternates a code line with a value line, so two lines make one pair and an odd
    // last line is dropped. Codes may be padded and are trimmed; values stay as written.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        g.push_back ({ lines[i].trim().getIntValue(), lines[i + 1].toStdString() });
    return g;
}

// Up to count pairs starting at from itself; fewer when the file ends first. The start must not
// lie beyond g.size().
std::vector<std::pair<int, std::string>> After (const std::vector<std::pair<int, std::string>>& g, std::size_t from, std::size_t count)
{
    return { g.begin() + long (from), g.begin() + long (std::min (g.size(), from + count)) };
}

// Compares values only, whatever their group code, and returns g.size() when there is no match.
// Callers therefore test presence with "less than size" and absence with "equal to size".
std::size_t Find (const std::vector<std::pair<int, std::string>>& g, const std::string& value, std::size_t from = 0)
{
    for (std::size_t i = from; i < g.size(); ++i)
        if (g[i].second == value)
            return i;
    return g.size();
}
}

TEST (DxfWriter, EmptyDrawingIsCompleteR12)
{
    CorvantixTest::TempFolder dir;
    DxfWriterCls w;
    ASSERT_TRUE (w.Open (dir.Path ("e.dxf")));
    w.BeginDrawing();
    w.EndDrawing();
    ASSERT_TRUE (w.Close());

    const auto g = Groups (dir.File ("e.dxf"));
    ASSERT_GT (g.size(), 10u);
    EXPECT_EQ (g[0], (std::pair<int, std::string> { 999, "Corvantix" }));
    EXPECT_EQ (After (g, 1, 5), (std::vector<std::pair<int, std::string>> {
        { 0, "SECTION" }, { 2, "HEADER" }, { 9, "$ACADVER" }, { 1, "AC1009" }, { 0, "ENDSEC" } }));
    EXPECT_EQ (g.back(), (std::pair<int, std::string> { 0, "EOF" }));
    const std::size_t entities = Find (g, "ENTITIES");
    ASSERT_LT (entities, g.size());
    // The section's end directly follows its name, so the section holds no entity.
    EXPECT_EQ (g[entities + 1].second, "ENDSEC");
    for (const char* name : { "Feed", "Traverse", "Standard", "*Model_Space", "*Paper_Space0", "Corvantix", "CONTINUOUS" })
        EXPECT_LT (Find (g, name), g.size()) << name;
    EXPECT_EQ (Find (g, "AcDbEntity"), g.size());  // R12: no subclass markers
    EXPECT_EQ (ReadBack (dir.File ("e.dxf")).lines.size(), 0u);
}

TEST (DxfWriter, VertexListsFlatAnd3D)
{
    CorvantixTest::TempFolder dir;
    DxfWriterCls w;
    ASSERT_TRUE (w.Open (dir.Path ("v.dxf")));
    w.BeginDrawing();
    std::vector<std::unique_ptr<DxfVertex>> list;
    for (int i = 0; i < 3; ++i)
        list.push_back (std::make_unique<DxfVertex> (DxfVertex { double (i), 1.5, -2.0, 0.0, 0 }));
    w.WritePolyline (list, false);
    // Set after the first polyline is written, so only the second one carries a bulge.
    list[1]->bulge = 0.5;
    w.WritePolyline (list, true);
    std::vector<std::unique_ptr<DxfVertex>> none;
    w.WritePolyline (none, false);
    w.EndDrawing();
    ASSERT_TRUE (w.Close());
    // The file gives each 3D vertex the flag 32, but the caller's vertex must keep its own 0.
    EXPECT_EQ (list[0]->flags, 0);

    const auto g = Groups (dir.File ("v.dxf"));
    const std::size_t p3 = Find (g, "POLYLINE");
    EXPECT_EQ (After (g, p3, 9), (std::vector<std::pair<int, std::string>> {
        { 0, "POLYLINE" }, { 8, "Feed" }, { 62, "7" }, { 6, "BYLAYER" }, { 66, "1" }, { 70, "8" },
        { 10, "0.0" }, { 20, "0.0" }, { 30, "0.0" } }));
    EXPECT_EQ (After (g, p3 + 9, 7), (std::vector<std::pair<int, std::string>> {
        { 0, "VERTEX" }, { 8, "Feed" }, { 10, "0.0" }, { 20, "1.5" }, { 30, "-2.0" }, { 70, "32" }, { 0, "VERTEX" } }));
    const std::size_t p2 = Find (g, "POLYLINE", p3 + 1);
    // Same header layout as above: offset 5 is the flags and offset 8 the elevation, which holds
    // the vertices' common z of -2.0.
    EXPECT_EQ (g[p2 + 5], (std::pair<int, std::string> { 70, "0" }));
    EXPECT_EQ (g[p2 + 8], (std::pair<int, std::string> { 30, "-2.0" }));
    // The empty list left no POLYLINE behind.
    EXPECT_EQ (Find (g, "POLYLINE", p2 + 1), g.size());

    const Reader r = ReadBack (dir.File ("v.dxf"));
    ASSERT_EQ (r.lines.size(), 2u);
    EXPECT_EQ (r.lines[0].flags, 8);
    ASSERT_EQ (r.lines[1].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ (r.lines[1].vertices[1].bulge, 0.5);
    EXPECT_DOUBLE_EQ (r.lines[1].vertices[0].bulge, 0.0);
}

TEST (DxfWriter, PolylinesWithArcsReadBackWithTheirBulges)
{
    CorvantixTest::TempFolder dir;
    PolyList list;
    Poly* p = list.GetLastPoly();
    p->AddVertex (Vertex (0, 0, 2));
    // The undefined z is NaN, which must not reach the file.
    p->AddVertex (Vertex (10, 0, GeomValue::Undefined()));
    p->AddVertex (Vertex (VECTOR (10, 10, 0), VECTOR (10, 5, 0), -1));  // clockwise half circle
    p->AddVertex (Vertex (VECTOR (0, 10, 0), VECTOR (5, 10, 0), 1));   // counter-clockwise half circle
    Poly* q = new Poly();
    q->AddVertex (Vertex (1, 2, 3));
    q->AddVertex (Vertex (4, 5, 6));
    list.AddPoly (q);
    Poly* single = new Poly();
    single->AddVertex (Vertex (7, 7, 7));
    list.AddPoly (single);

    {
        // Saving runs under a German locale, whose decimal comma must not get into the numbers.
        // The block ends before the file is read back.
        CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
        DxfWriterCls writer;
        // The result counts polylines, not vertices: 3 here, and 1 for the three-vertex quarter
        // below.
        EXPECT_EQ (list.SaveToDxf (dir.Path ("l.dxf"), writer), 3);
    }
    EXPECT_TRUE (std::isnan (p->GetVertex (1)->end[2]));  // saving leaves the polyline as it was

    const Reader r = ReadBack (dir.File ("l.dxf"));
    ASSERT_EQ (r.lines.size(), 3u);
    EXPECT_EQ (r.lines[0].layer, "Feed");
    EXPECT_EQ (r.lines[0].flags, 0);
    ASSERT_EQ (r.lines[0].vertices.size(), 4u);
    EXPECT_DOUBLE_EQ (r.lines[0].vertices[0].bulge, 0.0);
    // An arc is stored on the vertex where it ends, but DXF puts the bulge on the one where it
    // starts, so the arc of vertex 2 shows up at index 1. The bulge is the tangent of a quarter of
    // the swept angle, negative for clockwise: tan(180/4 degrees) = 1, hence -1 here and +1 for
    // the next arc.
    EXPECT_NEAR (r.lines[0].vertices[1].bulge, -1.0, 1e-12);
    EXPECT_NEAR (r.lines[0].vertices[2].bulge, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ (r.lines[0].vertices[3].bulge, 0.0);
    EXPECT_DOUBLE_EQ (r.lines[0].vertices[1].z, 0.0);
    // Heights 3 and 6 differ, so this one is written as a 3D polyline and each vertex keeps its
    // own z.
    EXPECT_EQ (r.lines[1].flags, 8);
    EXPECT_DOUBLE_EQ (r.lines[1].vertices[1].z, 6.0);
    // A lone vertex still yields a polyline entry, but with no vertices in it.
    EXPECT_TRUE (r.lines[2].vertices.empty());

    const auto g = Groups (dir.File ("l.dxf"));
    EXPECT_EQ (g[Find (g, "POLYLINE") + 8].second, "2.0");  // elevation of a flat polyline

    // A line then a quarter arc: the bulge sits on the arc's start vertex only.
    Poly quarter;
    quarter.AddVertex (Vertex (0, 0, 0));
    quarter.AddVertex (Vertex (10, 0, 0));
    quarter.AddVertex (Vertex (VECTOR (20, 10, 0), VECTOR (10, 10, 0), 1));
    DxfWriterCls quarterWriter;
    EXPECT_EQ (quarter.SaveToDxf (dir.Path ("q.dxf"), quarterWriter), 1);
    const Reader rq = ReadBack (dir.File ("q.dxf"));
    ASSERT_EQ (rq.lines.size(), 1u);
    ASSERT_EQ (rq.lines[0].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ (rq.lines[0].vertices[0].bulge, 0.0);
    // From (10, 0) to (20, 10) around (10, 10) is 90 degrees counter-clockwise: tan(22.5 degrees)
    // = 0.41421356.
    EXPECT_NEAR (rq.lines[0].vertices[1].bulge, 0.41421356, 1e-8);
    EXPECT_DOUBLE_EQ (rq.lines[0].vertices[2].bulge, 0.0);
}

TEST (DxfWriter, FailuresAreReportedAndLeaveNoHalfFile)
{
    CorvantixTest::TempFolder dir;
    DxfWriterCls w;
    EXPECT_FALSE (w.Open (dir.Path ("missing/x.dxf")));
    EXPECT_FALSE (w.IsOpen());
    EXPECT_FALSE (w.Close());

    // The target turns into a folder while the drawing is written: the
    // rename fails, Close says so, and the temporary file is gone.
    dir.File ("old.dxf").replaceWithText ("old");
    ASSERT_TRUE (w.Open (dir.Path ("old.dxf")));
    w.BeginDrawing();
    dir.File ("old.dxf").deleteFile();
    dir.File ("old.dxf").createDirectory();
    // The file inside keeps the folder from being removed or replaced as an empty one.
    dir.File ("old.dxf").getChildFile ("inside").replaceWithText ("x");
    w.EndDrawing();
    EXPECT_FALSE (w.Close());
    // Counts files directly in the folder, so neither the directory old.dxf nor the file inside it
    // adds to the number; a leftover temporary file would.
    EXPECT_EQ (dir.Folder().getNumberOfChildFiles (juce::File::findFiles), 0);

    // Without Close nothing replaces the target.
    dir.File ("keep.dxf").replaceWithText ("keep");
    {
        DxfWriterCls abandoned;
        ASSERT_TRUE (abandoned.Open (dir.Path ("keep.dxf")));
        abandoned.BeginDrawing();
    }
    EXPECT_EQ (dir.File ("keep.dxf").loadFileAsString(), "keep");
    // The one file is keep.dxf itself: the abandoned writer's temporary file went with its
    // destructor.
    EXPECT_EQ (dir.Folder().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A polyline and a list saved into a missing folder report no vertex written.
    Poly p;
    p.AddVertex (Vertex (1, 2, 0));
    p.AddVertex (Vertex (3, 4, 0));
    // The writer whose Close failed above is passed in again; SaveToDxf opens its own target with
    // it.
    EXPECT_EQ (p.SaveToDxf (dir.Path ("missing/p.dxf"), w), 0);
    PolyList list;
    auto* line = new Poly();
    line->AddVertex (Vertex (1, 2, 0));
    line->AddVertex (Vertex (3, 4, 0));
    list.AddPoly (line);
    EXPECT_EQ (list.SaveToDxf (dir.Path ("missing/l.dxf"), w), 0);
}
