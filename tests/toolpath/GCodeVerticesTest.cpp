#include "toolpath/GCode_Vertices.h"

#include "../interpreter/exec/RunFixture.h"
#include "interpreter/source/ProgramCls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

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
