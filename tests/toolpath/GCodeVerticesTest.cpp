#include "toolpath/GCode_Vertices.h"

#include "../interpreter/exec/RunFixture.h"
#include "interpreter/source/ProgramCls.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int rapid = 2, feed = 3, arc = 4;
constexpr uint8_t allAxes[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 };

/** A store with a load begun at the origin, fed point by point. */
struct Store
{
    explicit Store (int lines = 100, ToolpathViewSettings settings = {})
    {
        store.SetViewSettings (settings);
        store.Reset();
        store.Start (lines, &start);
    }
    bool Add (int line, double x, double y = 0.0, double z = 0.0, int kind = feed, int32_t colour = 0, double a = 0.0)
    {
        return store.Point (line, POSITION (x, y, z, a, 0, 0, 0, 0, 0), kind, 0, allAxes, colour);
    }
    const ToolpathVertex& V (int i) const { return *store.GetVertex (i); }
    std::pair<int, int> Range (int line, int k = 0) const
    {
        int first = -1, count = -1;
        store.GetLineRange (line, k, first, count);
        return { first, count };
    }

    POSITION start;
    GCode_Vertices store;
};
} // namespace

TEST (ToolpathStore, FirstMovesAndColourChangesAndLineRanges)
{
    {
        // A first straight move draws from nothing: its first vertex is its end.
        Store s;
        s.Add (0, 10.0);
        s.Add (1, 20.0);
        ASSERT_EQ (s.store.GetVertexCount(), 2);
        EXPECT_FLOAT_EQ (s.V (0).X, 10.0f);
        EXPECT_EQ (s.Range (0), std::make_pair (0, 1));
        EXPECT_EQ (s.Range (1), std::make_pair (1, 1));
        EXPECT_DOUBLE_EQ (s.store.GetVertexLength (1), 10.0);
    }
    {
        // A first arc starts where the tool is; the start vertex stays outside the line's range.
        Store s;
        s.Add (0, 1.0, 1.0, 0.0, arc);
        ASSERT_EQ (s.store.GetVertexCount(), 2);
        EXPECT_FLOAT_EQ (s.V (0).X, 0.0f);
        EXPECT_EQ (s.Range (0), std::make_pair (1, 1));
    }
    {
        // A change of colour inside a line: a start vertex at the old end, zero length to it.
        Store s;
        s.Add (0, 10.0, 0.0, 0.0, rapid);
        s.Add (1, 20.0, 0.0, 0.0, feed);
        s.Add (1, 30.0, 0.0, 0.0, arc);
        ASSERT_EQ (s.store.GetVertexCount(), 5);
        EXPECT_FLOAT_EQ (s.V (1).X, 10.0f);
        EXPECT_EQ (s.V (1).line, 1);
        EXPECT_DOUBLE_EQ (s.store.GetVertexLength (1), s.store.GetVertexLength (0));
        // The line's first segment needed a start vertex: its range begins at the end vertex.
        EXPECT_EQ (s.Range (1), std::make_pair (2, 3));
        int first = 0, count = 0;
        EXPECT_EQ (s.store.GetLineRange (7, 0, first, count), 0);
        EXPECT_EQ (s.store.GetLineRange (-1, 0, first, count), 0);
    }
}

TEST (ToolpathStore, BlocksStartWithACopyAndAFillerTakesTheLastSlot)
{
    constexpr int n = GCode_Vertices::blockSize;
    {
        Store s (n + 10);
        for (int i = 0; i < n + 2; ++i)
            ASSERT_TRUE (s.Add (i, (double) i + 1.0));
        ASSERT_EQ (s.store.GetBlockCount(), 2);
        int used = 0;
        const ToolpathVertex* second = s.store.GetBlock (1, used);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (used, 3); // the copy, then two end vertices
        EXPECT_FLOAT_EQ (second[0].X, s.V (n - 1).X);
        EXPECT_EQ (s.store.GetBlock (0, used)[n - 1].line, n - 1);
        EXPECT_EQ (used, n);
        EXPECT_EQ (s.store.GetLastBlockCount(), 3);
        // The line that opens the block has its path from the copy on.
        EXPECT_EQ (s.Range (n), std::make_pair (n + 1, 1));
    }
    {
        // A colour change with the start vertex due in slot n - 1: a filler takes it.
        Store s (n + 10);
        for (int i = 0; i < n - 1; ++i)
            ASSERT_TRUE (s.Add (0, (double) i + 1.0));
        ASSERT_EQ (s.store.GetVertexCount(), n - 1);
        ASSERT_TRUE (s.Add (0, 0.0, 5.0, 0.0, feed, (int32_t) 0xff112233));
        ASSERT_EQ (s.store.GetVertexCount(), n + 2);
        EXPECT_FLOAT_EQ (s.V (n - 1).X, s.V (n - 2).X); // the filler
        EXPECT_FLOAT_EQ (s.V (n).X, s.V (n - 2).X);     // the start vertex opens block 1
        EXPECT_FLOAT_EQ (s.V (n + 1).Y, 5.0f);
        // One line, one range: it reaches the new end vertex across the filler.
        EXPECT_EQ (s.Range (0), std::make_pair (0, n + 2));
    }
}

TEST (ToolpathStore, RotaryMovesAreDrawnInStepsWhileTheViewTurnsWithThem)
{
    struct Case
    {
        bool rotate, interpolate;
        double degrees;
        int vertices;
    };
    const Case cases[] = {
        { true, true, 40.0, 4 },  // ceil (40 / 15) = 3 steps after the first point
        { true, true, 15.0, 2 },  // not split
        { false, true, 40.0, 2 }, // rotation off: nothing split
        { true, false, 40.0, 2 },
    };
    for (const auto& c : cases)
    {
        ToolpathViewSettings v;
        v.rotation[0] = c.rotate;
        v.rotationInterpolation = c.interpolate;
        Store s (10, v);
        s.Add (0, 0.0, 10.0);
        s.Add (1, 0.0, 10.0, 0.0, feed, 0, c.degrees);
        EXPECT_EQ (s.store.GetVertexCount(), c.vertices) << c.degrees;
        if (c.rotate)
        {
            // Y 10 turned about X by the A value.
            const ToolpathVertex& last = s.V (s.store.GetVertexCount() - 1);
            EXPECT_NEAR (last.Y, 10.0 * std::cos (c.degrees * M_PI / 180.0), 1e-4);
            EXPECT_NEAR (last.Z, 10.0 * std::sin (c.degrees * M_PI / 180.0), 1e-4);
        }
    }
}

TEST (ToolpathStore, TheEndColoursByKindAndDepthAndAFailedRunLeavesNothing)
{
    ToolpathViewSettings v;
    v.alpha = 0.5;
    v.alphaTraverse = 0.2;
    v.colourLine = 0xff102030;
    v.colourTraverse = 0xff405060;
    {
        Store s (10, v);
        s.store.SetDepthRange ([] (double& lo, double& hi) { lo = -10.0; hi = 0.0; return true; });
        s.Add (0, 0.0, 0.0, -10.0, feed);
        s.Add (1, 1.0, 0.0, 0.0, feed);
        s.Add (2, 2.0, 0.0, -5.0, rapid);
        s.Add (3, 3.0, 0.0, -5.0, feed, (int32_t) 0xffa1b2c3);
        s.Add (4, 4.0, 0.0, -5.0, 99);
        s.store.End (0);
        EXPECT_TRUE (s.store.IsReady());
        EXPECT_FALSE (s.store.IsCleared());
        EXPECT_EQ (s.V (0).colour, 0x7f302010u); // lowest: alpha 0.5
        EXPECT_EQ (s.V (1).colour, 0xff302010u); // highest: 1
        const int n = s.store.GetVertexCount();
        EXPECT_EQ (s.V (n - 1).colour, 0xffffffffu);
        // The traverse after a colour change: its start vertex and end vertex.
        EXPECT_EQ (s.V (3).colour, 0x33605040u);
        EXPECT_EQ (s.V (5).colour, (uint32_t) 0xbfc3b2a1u); // explicit colour, shade (0.5 + 0.5 * 0.5) * 255 = 191
    }
    {
        // A flat program shades nothing.
        Store s (10, v);
        s.store.SetDepthRange ([] (double& lo, double& hi) { lo = hi = -1.0; return true; });
        s.Add (0, 1.0, 0.0, -1.0);
        s.store.End (-1);
        EXPECT_EQ (s.V (0).colour >> 24, 0xffu);
    }
    {
        Store s;
        s.Add (0, 1.0);
        s.store.End (1);
        EXPECT_EQ (s.store.GetVertexCount(), 0);
        EXPECT_EQ (s.store.GetBlockCount(), 0);
        EXPECT_TRUE (s.store.IsCleared());
        EXPECT_FALSE (s.store.IsReady());
    }
}

TEST (ToolpathStore, BackFillStartsAxesAtTheirFirstProgrammedValue)
{
    Store s;
    const uint8_t xy[9] = { 1, 1 };
    const uint8_t z[9] = { 0, 0, 1 };
    s.store.Point (0, POSITION (5, 5, 50), rapid, 1, xy, 0);
    s.store.Point (1, POSITION (5, 5, 2), rapid, 1, z, 0);
    s.store.Point (2, POSITION (9, 5, 2), feed, 1, xy, 0);
    s.store.End (0);
    EXPECT_FLOAT_EQ (s.V (0).Z, 2.0f);
    EXPECT_FLOAT_EQ (s.V (1).Z, 2.0f);
    EXPECT_FLOAT_EQ (s.V (0).X, 5.0f);
}

TEST (ToolpathStore, PositionAtAFractionAndLineEnds)
{
    Store s (300);
    s.Add (0, 10.0);
    s.Add (1, 20.0);
    s.Add (2, 20.0, 10.0);
    for (int line = 3; line < 150; ++line)
        s.Add (line, 20.0, 10.0 + line);
    s.store.End (0);
    const double total = s.store.GetPathLength();
    EXPECT_DOUBLE_EQ (total, 169.0); // the first point adds nothing

    POSITION p;
    int line = -2;
    ASSERT_EQ (s.store.GetPositionAt (p, line, 5.0 / total), 1);
    EXPECT_EQ (line, 1);
    EXPECT_NEAR (p[0], 15.0, 1e-6);
    ASSERT_EQ (s.store.GetPositionAt (p, line, 1.0), 1);
    EXPECT_EQ (line, 149);
    EXPECT_NEAR (p[1], 159.0, 1e-5);
    ASSERT_EQ (s.store.GetPositionAt (p, line, 0.0), 1);
    EXPECT_EQ (line, 0);
    // Beyond the last vertex: no position, an estimated line.
    ASSERT_EQ (s.store.GetPositionAt (p, line, 1.5), 1);
    EXPECT_FALSE (p.IsDefined());
    EXPECT_EQ (line, 450);

    double length = 0.0;
    ASSERT_EQ (s.store.GetLineEnd (2, p, length), 1);
    EXPECT_NEAR (p[1], 10.0, 1e-6);
    EXPECT_DOUBLE_EQ (length, 20.0);
    // A line that drew nothing takes the nearest earlier line within 50 lines ...
    ASSERT_EQ (s.store.GetLineEnd (180, p, length), 1);
    EXPECT_EQ (p[1], 159.0);
    // ... farther back there is only an estimate, and before line 0 nothing.
    ASSERT_EQ (s.store.GetLineEnd (199, p, length), 1);
    EXPECT_EQ (s.store.GetLineEnd (250, p, length), 0);
    EXPECT_FALSE (p.IsDefined());
    EXPECT_DOUBLE_EQ (length, 251.0 / 300.0 * total);
    EXPECT_EQ (s.store.GetLineEnd (-1, p, length), 0);
    EXPECT_EQ (length, -1.0);

    GCode_Vertices empty;
    EXPECT_EQ (empty.GetPositionAt (p, line, 0.5), 0);
    EXPECT_EQ (line, -1);
    EXPECT_EQ (empty.GetLineEnd (0, p, length), 0);
}

TEST (ToolpathStore, LinesThatComeBackKeepEachRunAsARange)
{
    // A loop draws lines 1 and 2 three times.
    Store s (5);
    s.Add (0, 1.0);
    for (int pass = 0; pass < 3; ++pass)
    {
        s.Add (1, 2.0 + pass, 1.0);
        s.Add (2, 2.0 + pass, 2.0);
    }
    s.Add (3, 9.0);
    s.store.End (0);
    int first = 0, count = 0;
    ASSERT_EQ (s.store.GetLineRange (1, 0, first, count), 3);
    EXPECT_EQ (std::make_pair (first, count), std::make_pair (1, 1));
    s.store.GetLineRange (1, 2, first, count);
    EXPECT_EQ (std::make_pair (first, count), std::make_pair (5, 1));
    ASSERT_EQ (s.store.GetLineRange (2, 1, first, count), 3);
    EXPECT_EQ (first, 4);
    POSITION p;
    double length = 0.0;
    ASSERT_EQ (s.store.GetLineEnd (2, p, length), 1);
    EXPECT_EQ (p[0], 4.0); // the last pass
    ASSERT_EQ (s.store.GetLineEnd (4, p, length), 1);
    EXPECT_EQ (p[0], 9.0);
}

TEST (ToolpathStore, LongProgramsKeepTheirLengthResolution)
{
    // 2,000 moves of 10 m (2e7 mm), then 0.01 mm steps: a float would lose them.
    Store s (3000);
    s.Add (0, 0.0);
    double x = 0.0;
    for (int i = 0; i < 2000; ++i)
        s.Add (0, x += (i % 2 == 0 ? 10000.0 : -10000.0), 0.0);
    for (int i = 1; i <= 100; ++i)
        s.Add (i, 0.0, 0.01 * i);
    s.store.End (0);
    const double total = s.store.GetPathLength();
    ASSERT_NEAR (total, 2e7 + 1.0, 1e-6);
    EXPECT_NEAR (s.store.GetVertexLength (s.store.GetVertexCount() - 1), total, 1e-6);
    for (int i = 1; i <= 100; ++i)
    {
        POSITION p;
        int line = 0;
        ASSERT_EQ (s.store.GetPositionAt (p, line, (2e7 + 0.01 * i - 0.005) / total), 1);
        EXPECT_EQ (line, i) << i;
        EXPECT_NEAR (p[1], 0.01 * i - 0.005, 1e-4) << i;
    }
}

TEST (ToolpathStore, ALoadNeverAppendsToThePreviousProgram)
{
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    Interpreter::ProgramCls program;
    GCode_Vertices store;
    store.SetDepthRange ([&program] (double& lo, double& hi) {
        lo = program.extents[6][2];
        hi = program.extents[7][2];
        return true;
    });
    const std::string first = "G0 X0 Y0\nG1 X10 F600\nG1 Y10\nM30\n";
    const std::string second = "G0 X5\nM30\n";
    program.LoadMemory (nullptr, nullptr, &store, false, first.data(), (int) first.size(), L"a", true);
    ASSERT_TRUE (program.WaitForLoad (10000));
    const int firstCount = store.GetVertexCount();
    ASSERT_GE (firstCount, 3);
    EXPECT_TRUE (store.IsReady());
    // No Clear between the loads.
    program.LoadMemory (nullptr, nullptr, &store, false, second.data(), (int) second.size(), L"b", true);
    ASSERT_TRUE (program.WaitForLoad (10000));
    ASSERT_TRUE (program.success);
    ASSERT_EQ (store.GetVertexCount(), 1);
    EXPECT_FLOAT_EQ (store.GetVertex (0)->X, 5.0f);
    EXPECT_EQ (store.GetLineCount(), 2);
    EXPECT_DOUBLE_EQ (store.GetPathLength(), 0.0);
}

TEST (ToolpathStore, LookupsDuringALoadSeeAWholeStore)
{
    // The lookups of the message thread run while the loader fills the
    // store across many blocks; under the sanitizers a torn read shows.
    Store s (400000);
    std::atomic<bool> done { false };
    std::atomic<int> found { 0 };
    std::thread reader ([&] {
        while (! done.load())
        {
            POSITION p;
            int line = 0;
            double length = 0.0;
            found += s.store.GetPositionAt (p, line, 0.7);
            found += s.store.GetLineEnd (1000, p, length);
        }
    });
    for (int i = 0; i < 300000; ++i)
        ASSERT_TRUE (s.Add (i, (double) (i % 100), (double) (i / 100)));
    s.store.End (0);
    done = true;
    reader.join();
    EXPECT_EQ (s.store.GetVertexCount(), 300000 + 4);
}

TEST (ToolpathStore, AClearDuringALoadDiscardsThatLoad)
{
    Store s;
    s.Add (0, 1.0);
    s.Add (1, 2.0);
    ASSERT_EQ (s.store.GetVertexCount(), 2);
    s.store.Clear();
    EXPECT_EQ (s.store.GetVertexCount(), 0);
    EXPECT_TRUE (s.store.IsCleared());
    POSITION p;
    int line = 0;
    EXPECT_EQ (s.store.GetPositionAt (p, line, 0.5), 0);
    s.Add (2, 3.0);
    EXPECT_EQ (s.store.GetVertexCount(), 0);
    s.store.End (0);
    EXPECT_EQ (s.store.GetVertexCount(), 0);
    EXPECT_FALSE (s.store.IsReady());
    // The next load starts afresh.
    s.store.Reset();
    s.store.Start (3, &s.start);
    s.Add (0, 4.0);
    s.store.End (0);
    EXPECT_EQ (s.store.GetVertexCount(), 1);
}

TEST (ToolpathStore, AnAxisWithoutAValueAddsNothingToTheLength)
{
    // The short way for continuing points must leave such an axis out as the general one does.
    const double none = std::numeric_limits<double>::quiet_NaN();
    Store s;
    s.Add (0, 0.0);
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE (s.store.Point (i, POSITION ((double) i, 0, 0, 0, 0, 0, 0, 0, i == 50 ? none : 0.0), feed, 0,
                                    allAxes, 0));
    s.store.End (0);
    EXPECT_DOUBLE_EQ (s.store.GetPathLength(), 100.0); // the moves to and from point 50 count X only, 1 mm each
    EXPECT_DOUBLE_EQ (s.store.GetVertexLength (100), 100.0);
}

namespace
{
/** Hands the points to a store one by one: the sink interface's own Points. */
class OnePointAtATime : public Interpreter::InterpreterPosCls
{
public:
    explicit OnePointAtATime (GCode_Vertices& s) : store (s) {}
    void Reset() override { store.Reset(); }
    void Start (int lines, const POSITION* start) override { store.Start (lines, start); }
    void End (int result) override { store.End (result); }
    bool Point (int line, const POSITION& p, int kind, int track, const uint8_t* mask, int32_t colour) override
    {
        return store.Point (line, p, kind, track, mask, colour);
    }

private:
    GCode_Vertices& store;
};

template <typename T>
bool SameBits (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

/** Everything the store shows: every vertex's bytes and path length, every
    line's ranges and its end. */
void ExpectSameStore (const GCode_Vertices& expected, const GCode_Vertices& actual, const std::string& what)
{
    ASSERT_EQ (actual.GetVertexCount(), expected.GetVertexCount()) << what;
    for (int i = 0; i < expected.GetVertexCount(); ++i)
    {
        ASSERT_TRUE (SameBits (*actual.GetVertex (i), *expected.GetVertex (i))) << what << ": vertex " << i;
        ASSERT_TRUE (SameBits (actual.GetVertexLength (i), expected.GetVertexLength (i))) << what << ": length " << i;
    }
    EXPECT_TRUE (SameBits (actual.GetPathLength(), expected.GetPathLength())) << what;
    ASSERT_EQ (actual.GetLineCount(), expected.GetLineCount()) << what;
    for (int line = -1; line <= expected.GetLineCount(); ++line)
    {
        int first = 0, count = 0, actualFirst = 0, actualCount = 0;
        const int ranges = expected.GetLineRange (line, 0, first, count);
        ASSERT_EQ (actual.GetLineRange (line, 0, actualFirst, actualCount), ranges) << what << ": line " << line;
        for (int k = 0; k <= ranges; ++k)
        {
            expected.GetLineRange (line, k, first, count);
            actual.GetLineRange (line, k, actualFirst, actualCount);
            ASSERT_EQ (std::make_pair (actualFirst, actualCount), std::make_pair (first, count))
                << what << ": line " << line << ", range " << k;
        }
        POSITION end, actualEnd;
        double length = -1.0, actualLength = -1.0;
        const int found = expected.GetLineEnd (line, end, length);
        ASSERT_EQ (actual.GetLineEnd (line, actualEnd, actualLength), found) << what << ": line " << line;
        EXPECT_TRUE (SameBits (actualLength, length)) << what << ": end of line " << line;
        if (found != 0)
        {
            EXPECT_EQ (std::memcmp (actualEnd.Data(), end.Data(), sizeof (double) * POSITION::numAxes), 0)
                << what << ": end of line " << line;
        }
    }
}

ToolpathViewSettings RotatedView()
{
    ToolpathViewSettings view;
    view.rotation[0] = view.rotation[1] = view.rotation[2] = true;
    view.rotationCentre[0] = 3.0;
    view.rotationCentre[2] = -1.0;
    view.origin[0] = 0.25;
    view.origin[4] = 7.0;
    return view;
}
} // namespace

// Points in one call store what Point stores given them one after the other:
// batches that start a toolpath, follow a colour or kind change, cross groups
// of 64 and a block, hold an axis without a value, bring an axis's first
// programmed value, or go back to an earlier line, in a plain and a rotated view.
TEST (ToolpathStore, PointsInOnePassStoreWhatPointStoresOneByOne)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    const uint8_t xyOnly[9] = { 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    const uint8_t zOnly[9] = { 0, 0, 1, 0, 0, 0, 0, 0, 0 };
    struct Batch
    {
        int line, count, kind, track;
        const uint8_t* mask;
        int32_t colour;
        double z;         // the batch's Z; the points walk along a circle in X Y
        int missing = -1; // the point of the batch whose U has no value
    };
    const std::vector<Batch> batches = {
        { 1, 3, arc, 0, allAxes, 0, 0.0 },           // the first points of the toolpath
        { 2, 40, arc, 0, allAxes, 0, -1.0 },         // across a group of 64
        { 3, 5, feed, 0, allAxes, 0, -1.0 },         // another kind: a new strip
        { 4, 7, arc, 1, xyOnly, 0, -1.0 },           // the first programmed X and Y
        { 5, 9, arc, 1, zOnly, 0, -2.0 },            // then Z
        { 6, 6, arc, 0, allAxes, (int32_t) 0xff102030, -2.0 }, // a colour of its own
        { 7, 6, arc, 0, allAxes, 0, -2.0 },
        { 8, 12, arc, 0, allAxes, 0, -3.0, 4 },      // an axis without a value inside the batch
        { 3, 20, arc, 0, allAxes, 0, -3.0 },         // an earlier line again
        { 9, 70000, arc, 0, allAxes, 0, -4.0 },      // across a block
        { 10, 0, arc, 0, allAxes, 0, -4.0 },
        { 11, 1, arc, 0, allAxes, 0, -4.0 },
    };

    for (const ToolpathViewSettings& view : { ToolpathViewSettings(), RotatedView() })
    {
        Store one (20, view), batched (20, view);
        std::vector<POSITION> points;
        double angle = 0.0;
        for (const Batch& b : batches)
        {
            points.clear();
            for (int i = 0; i < b.count; ++i)
            {
                angle += 0.01;
                points.push_back (POSITION (10.0 * std::cos (angle), 10.0 * std::sin (angle), b.z, angle, 0, 0,
                                            i == b.missing ? none : 0.5, 0, 0));
            }
            for (const POSITION& p : points)
                ASSERT_TRUE (one.store.Point (b.line, p, b.kind, b.track, b.mask, b.colour));
            ASSERT_TRUE (batched.store.Points (b.line, points.data(), b.count, b.kind, b.track, b.mask, b.colour));
        }
        one.store.End (0);
        batched.store.End (0);
        ExpectSameStore (one.store, batched.store, view.AnyRotation() ? "rotated view" : "plain view");
    }
}

// A program draws the same toolpath whether the interpreter hands the store an
// arc's points in batches or, through a sink that takes them one by one, point
// by point: arcs in the three planes, helices, rotary and U V W moves during
// arcs, full circles, radii within the tolerance and huge ones, in a plain and
// a rotated view; and the repository's programs.
TEST (ToolpathStore, ProgramsDrawTheSameWithArcPointsInBatches)
{
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    const std::vector<std::string> programs = {
        "G21 G90 G17 F600\nG0 X0 Y0 Z0\nG1 X1\nG2 X3 Y0 I1 J0\nG3 X5 Y0 I1 J0\nG18 G2 X7 Z0 I1 K0\nG3 X9 Z0 I1 K0\n"
        "G19 G2 Y2 Z0 J1 K0\nG3 Y4 Z0 J1 K0\nG17 G2 X9 Y4 I1 J1 P3\nG18 G3 X9 Z0 I-1 K0.5 P2\nG19 G2 Y4 Z0 J-0.3 K0.4 P1\n"
        "G17 G91 G2 X0 Y0 I-2 J0\nG90 G3 X12 Y-3 R4\nG2 X14 Y-3 R-3\nM30\n",
        "G21 G90 G17 F1000\nG0 X10 Y0 Z5\nG1 Z0\nG2 X10 Y0 Z-3 I-10 J0 P4\nG3 X0 Y10 Z-5 I-10 J0\n"
        "G18 G2 X10 Z-5 Y5 I5 K0\nG19 G3 Y-5 Z-5 X3 J-5 K0 P2\nM30\n",
        "G21 G90 G17 F1000\nG0 X5 Y0 Z1 A0 B0 C0 U0 V0 W0\nG2 X-5 Y0 I-5 J0 A90\nG3 X5 Y0 I5 J0 B45 C-30 U3 V-2 W1\n"
        "G2 X5 Y0 I-5 J0 A400 Z-2\nG3 X-5 Y0 I-5 J0 U10\nG2 X5 Y0 I5 J0 A-200 B200 C200 V7 W-7 Z0\nG1 A0 B0 C0\n"
        "G2 X-5 Y0 I-5 J0 A30\nM30\n",
        "G21 G90 G17 F1000\nG0 X0 Y0 Z0\nG2 X0.002 Y0 I0.001 J0\nG3 X0.004 Y0 I0.001 J0\nG2 X0.1 Y0 I0.0498 J0\n"
        "G2 X0.1 Y0 I0.05 J0\nG3 X2.1 Y0 I1 J0\nG2 X2.1 Y0 I100000 J0\nG3 X-9997.9 Y0 I-5000 J0\nG2 X2.1 Y0 I5000 J0\n"
        "G1 X0 Y0\no1 repeat [80]\nG2 X0 Y0 I30000 J0\no1 endrepeat\nG3 X0 Y0 I-0.2 J0 P7\nM30\n",
        "G21 G90 G17 F1000\nG0 X0 Y0 Z5\nG1 Z0\nG2 X10 Y0 I5 J0\nG0 X20\nG3 X30 Y0 I5 J0\nG1 X31\n"
        "G2 X31 Y0 I-0.7 J0.2\nG20 G91 G2 X0.4 Y0 I0.2 J0\nG90 G21 G0 X0 Y0\nG91 G2 X5 Y5 R5\nG2 X5 Y5 R5\n"
        "G90 G2 X0 Y0 I-10 J0 F50\nM30\n",
    };

    struct Load
    {
        std::string name, text;
    };
    std::vector<Load> loads;
    for (size_t i = 0; i < programs.size(); ++i)
        loads.push_back ({ "program " + std::to_string (i + 1), programs[i] });
    const juce::File source (CORVANTIX_SOURCE_DIR);
    for (const char* folder : { "tests/interpreter/golden", "tests/data" })
        for (const juce::File& f : source.getChildFile (folder).findChildFiles (juce::File::findFiles, true,
                                                                               "*.nc;*.ngc;*.gcode;*.tap"))
            loads.push_back ({ f.getFileName().toStdString(), f.loadFileAsString().toStdString() });
    ASSERT_GT (loads.size(), programs.size() + 50);

    for (const ToolpathViewSettings& view : { ToolpathViewSettings(), RotatedView() })
        for (const Load& load : loads)
        {
            GCode_Vertices one, batched;
            OnePointAtATime onePoints (one);
            for (GCode_Vertices* store : { &one, &batched })
            {
                Interpreter::ProgramCls program;
                store->SetViewSettings (view);
                program.LoadMemory (nullptr, nullptr, store == &one ? (Interpreter::InterpreterPosCls*) &onePoints : store,
                                    false, load.text.data(), (int) load.text.size(), L"p", true);
                ASSERT_TRUE (program.WaitForLoad (60000)) << load.name;
            }

            ExpectSameStore (one, batched, load.name + (view.AnyRotation() ? " (rotated view)" : ""));
        }
}
