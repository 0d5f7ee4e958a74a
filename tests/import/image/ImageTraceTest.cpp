// Outline and centreline tracing, corner splitting and curve fitting on
// small pictures whose traces can be worked out by hand.

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CorvantixTest::Image;

std::vector<std::pair<int, int>> PointsOf (const ImgMath::OutlineCls& o)
{
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < o.GetCount(); ++i)
        p.emplace_back (o.Get (i).x, o.Get (i).y);
    return p;
}

ImgMath::OutlineListCls* Outlines (ImgMath::ImgProcessEdgeDetection& d, const ImgMath::ImageCls& picture, bool background)
{
    d.useBackground = background;
    ImgMath::ImageCls source (picture), preview (picture);
    EXPECT_EQ (d.Process (&source, &preview), 1);
    return &d.outlines;
}

/** The rows with a margin of '.' one pixel wide round them. */
std::vector<std::string> Framed (const std::vector<std::string>& rows)
{
    std::vector<std::string> framed { std::string (rows[0].size() + 2, '.') };
    for (const auto& row : rows)
        framed.push_back ("." + row + ".");
    framed.push_back (framed.front());
    return framed;
}

struct Traced
{
    std::vector<std::pair<int, int>> points;
    bool clockwise, open;
    ImgMath::ColorRGB colour;
    bool operator== (const Traced& o) const { return points == o.points && clockwise == o.clockwise && open == o.open && colour == o.colour; }
};

/** The outlines with every point moved by (dx, dy). */
std::vector<Traced> Moved (const ImgMath::OutlineListCls& list, int dx, int dy)
{
    std::vector<Traced> traced;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const ImgMath::OutlineCls& o = *list.Get (i);
        Traced t { {}, o.clockwise, o.open, o.color };
        for (const auto& p : PointsOf (o))
            t.points.emplace_back (p.first + dx, p.second + dy);
        traced.push_back (std::move (t));
    }
    return traced;
}

void PrintTo (const Traced& t, std::ostream* s)
{
    *s << (t.open ? "open" : t.clockwise ? "inside" : "outside") << ":";
    for (const auto& p : t.points)
        *s << " " << p.first << "," << p.second;
}

/** An outline of the points given. */
std::unique_ptr<ImgMath::OutlineCls> Outline (const std::vector<std::pair<int, int>>& points, bool open)
{
    auto o = std::make_unique<ImgMath::OutlineCls>();
    for (const auto& p : points)
        o->Add (p.first, p.second);
    o->open = open;
    return o;
}
}

TEST (ImageTrace, OutlinesOfPixelsAndHoles)
{
    const auto single = Picture ({ ".....", ".....", "..#..", ".....", "....." });
    for (bool background : { true, false })
    {
        ImgMath::ImgProcessEdgeDetectionOutline d;
        auto* list = Outlines (d, single, background);
        ASSERT_EQ (list->GetCount(), 1) << background;
        const std::vector<std::pair<int, int>> expected { { 2, 3 }, { 2, 2 }, { 3, 2 }, { 3, 3 } };
        EXPECT_EQ (PointsOf (*list->Get (0)), expected);
        EXPECT_FALSE (list->Get (0)->clockwise);
        EXPECT_EQ (list->Get (0)->color, ImgMath::ColorRGB (0, 0, 0));
    }

    // Two pixels touching at a corner: one outline of eight points.
    ImgMath::ImgProcessEdgeDetectionOutline corner;
    auto* joined = Outlines (corner, Picture ({ ".....", ".#...", "..#..", "....." }), true);
    ASSERT_EQ (joined->GetCount(), 1);
    EXPECT_EQ (joined->Get (0)->GetCount(), 8);

    // A hole showing the background: an inside outline of the ring's colour.
    ImgMath::ImgProcessEdgeDetectionOutline ring;
    auto* holes = Outlines (ring, Picture ({ ".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......." }), true);
    ASSERT_EQ (holes->GetCount(), 2);
    EXPECT_FALSE (holes->Get (0)->clockwise);
    EXPECT_TRUE (holes->Get (1)->clockwise);
    EXPECT_EQ (holes->Get (1)->color, ImgMath::ColorRGB (0, 0, 0));
    EXPECT_EQ (holes->Get (1)->GetCount(), 10);   // the 3 x 2 hole's border

    // A picture of the background colour alone gives nothing.
    ImgMath::ImgProcessEdgeDetectionOutline none;
    EXPECT_EQ (Outlines (none, Picture ({ "...", "..." }), true)->GetCount(), 0);

    // A stop request deletes the outlines and gives 0.
    ImgMath::ImgProcessEdgeDetectionOutline stopped;
    stopped.shouldStop = [] { return true; };
    ImgMath::ImageCls source (single), preview (single);
    EXPECT_EQ (stopped.Process (&source, &preview), 0);
    EXPECT_EQ (stopped.outlines.GetCount(), 0);
}

TEST (ImageTrace, CentrelinesOfBarAndRing)
{
    std::vector<std::string> bar (7, std::string (20, '.'));
    for (int y = 2; y <= 4; ++y)
        for (int x = 3; x <= 16; ++x)
            bar[(size_t) y][(size_t) x] = '#';
    ImgMath::ImgProcessEdgeDetectionCenter d;
    auto* strokes = Outlines (d, Picture (bar), false);
    ASSERT_EQ (strokes->GetCount(), 1);
    EXPECT_TRUE (strokes->Get (0)->open);
    int onMiddle = 0;
    for (const auto& p : PointsOf (*strokes->Get (0)))
    {
        EXPECT_LE (std::abs (p.second - (7 - 3 - 1)), 1);
        onMiddle += p.second == 7 - 3 - 1 ? 1 : 0;
    }
    EXPECT_GE (onMiddle, 10);     // along the middle row

    ImgMath::ImgProcessEdgeDetectionCenter r;
    auto* rings = Outlines (r, Picture ({ "........", "........", "..####..", "..#..#..", "..#..#..", "..####..", "........" }), false);
    ASSERT_EQ (rings->GetCount(), 1);
    EXPECT_FALSE (rings->Get (0)->open);
    const auto ring = PointsOf (*rings->Get (0));
    ASSERT_GE (ring.size(), 8u);
    EXPECT_EQ (ring[0].second, 7 - 2 - 1);                      // starts on the top row
    EXPECT_EQ (ring[1], std::make_pair (ring[0].first + 1, ring[0].second));   // runs east first

    ImgMath::ImgProcessEdgeDetectionCenter lone;
    EXPECT_EQ (Outlines (lone, Picture ({ ".....", "..#..", "....." }), false)->GetCount(), 0);
}

TEST (ImageTrace, CornersOfOutlines)
{
    const ImgMath::FitCls fit;
    // The traced square of 12 pixels: four corners, four curves corner to corner.
    std::vector<std::string> rows (16, std::string (16, '.'));
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            rows[(size_t) y][(size_t) x] = '#';
    ImgMath::ImgProcessEdgeDetectionOutline d;
    auto* square = Outlines (d, Picture (rows), true);
    ASSERT_EQ (square->GetCount(), 1);
    ImgMath::CurveLists curves;
    EXPECT_TRUE (fit.SplitAtCorners (*square, curves));
    ASSERT_EQ (curves.size(), 1u);
    ASSERT_EQ (curves[0]->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const ImgMath::CurveCls* c = curves[0]->Get (i);
        const VECTOR a = c->GetFirst()->coord, b = c->GetLast()->coord;
        EXPECT_TRUE ((a.x == 2 || a.x == 14) && (a.y == 2 || a.y == 14)) << a.x << " " << a.y;
        EXPECT_TRUE (a.x == b.x || a.y == b.y);
        EXPECT_EQ (c->next, curves[0]->Get ((i + 1) % 4));
        EXPECT_EQ (curves[0]->Get ((i + 1) % 4)->GetFirst()->coord.x, b.x);
    }

    // Short outlines: 6 points have no corner search and give one cyclic curve.
    ImgMath::OutlineListCls shortList;
    shortList.Add (Outline ({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 0, 1 } }, false));
    ImgMath::CurveLists shortCurves;
    EXPECT_TRUE (fit.SplitAtCorners (shortList, shortCurves));
    ASSERT_EQ (shortCurves[0]->GetCount(), 1);
    EXPECT_TRUE (shortCurves[0]->Get (0)->cyclic);
    EXPECT_EQ (shortCurves[0]->Get (0)->GetCount(), 6);

    // An open stroke long enough for the search starts with a corner at 0,
    // and its last curve ends at its last point.
    std::vector<std::pair<int, int>> l;
    for (int i = 0; i <= 12; ++i)
        l.emplace_back (i, 0);
    for (int i = 1; i <= 12; ++i)
        l.emplace_back (12, i);
    const auto open = Outline (l, true);
    bool error = false;
    const auto corners = fit.FindCorners (*open, error);
    EXPECT_FALSE (error);
    ASSERT_GE (corners.size(), 2u);
    EXPECT_EQ (corners[0], 0);
    EXPECT_NEAR (corners[1], 12, 1);

    ImgMath::OutlineListCls none;
    ImgMath::CurveLists nothing;
    EXPECT_TRUE (fit.SplitAtCorners (none, nothing));
    EXPECT_TRUE (nothing.empty());
}

TEST (ImageTrace, FittingGivesJoinedPieces)
{
    // A disc: closed curves whose pieces meet end to start, near the circle.
    std::vector<std::string> rows (40, std::string (40, '.'));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (std::hypot (x + 0.5 - 20, y + 0.5 - 20) <= 14)
                rows[(size_t) y][(size_t) x] = '#';
    const auto splines = TraceOutlines (Picture (rows));
    ASSERT_EQ (splines.size(), 1u);
    const auto& pieces = splines[0]->splines;
    ASSERT_GE (pieces.size(), 2u);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_TRUE (pieces[i].degree == 1 || pieces[i].degree == 3);
        const VECTOR& end = pieces[i].control[3];
        const VECTOR& next = pieces[(i + 1) % pieces.size()].control[0];
        EXPECT_NEAR (end.x, next.x, 1e-9);
        EXPECT_NEAR (end.y, next.y, 1e-9);
        for (double t : { 0.25, 0.5, 0.75 })
        {
            const VECTOR p = pieces[i].Evaluate (t);
            EXPECT_NEAR (std::hypot (p.x - 20, p.y - 20), 14.0, 1.0);
        }
    }

    // A line piece gives its two ends; a cubic of polygon length 10 with
    // spacing 2.5 gives five points, with spacing 0 round(sqrt(10)) + 1.
    ImgMath::SplineItem line;
    line.control[0] = VECTOR (0, 0, 0);
    line.control[3] = VECTOR (3, 4, 0);
    std::vector<VECTOR> points;
    line.ToVectors (points, 1.0);
    EXPECT_EQ (points.size(), 2u);
    ImgMath::SplineItem cubic;
    cubic.degree = 3;
    cubic.control[0] = VECTOR (0, 0, 0);
    cubic.control[1] = VECTOR (2, 0, 0);
    cubic.control[2] = VECTOR (6, 0, 0);
    cubic.control[3] = VECTOR (10, 0, 0);
    points.clear();
    cubic.ToVectors (points, 2.5);
    EXPECT_EQ (points.size(), 5u);
    points.clear();
    cubic.ToVectors (points, 0.0);
    EXPECT_EQ (points.size(), 4u);
}

TEST (ImageTrace, InkOnTheEdgesIsTracedAsInsideAMargin)
{
    // Each picture has ink on its first or last row or column: traced as it
    // stands, it gives the outlines and strokes of the same picture framed
    // by one pixel of background, one pixel nearer the origin.
    const std::vector<std::vector<std::string>> pictures {
        { "..##..", "......", "......", "......" },                   // top row
        { "......", "#.....", "#.....", "#.....", "......" },         // left column
        { "......", "......", "...##.", "..###." },                   // bottom row
        { "......", ".....#", "....##", "......" },                   // right column
        { "##....", "##....", "......", "....##" },                   // two corners
        { "......", "######", "######", "......" },                   // side to side
        { "#######", "#.....#", "#.....#", "#######" },               // a frame round a hole
        { "........", "###.....", "###.....", "###.....", "###.....", "###.....", "###.....", "........" },   // a stroke along the left edge
        { "#########", ".........", ".........", "...#.#..." },       // strokes on the top and bottom rows
        { "####", "####", "####" },                                   // ink everywhere
    };
    for (const auto& rows : pictures)
        for (int kind = 0; kind < 2; ++kind)
            for (bool background : { true, false })
                for (int channels : { 3, 1 })
                {
                    SCOPED_TRACE (::testing::Message() << rows[0] << " / " << rows[1] << (kind == 0 ? " outline" : " centreline")
                                                       << " background " << background << " channels " << channels);
                    std::unique_ptr<ImgMath::ImgProcessEdgeDetection> plain, framed;
                    if (kind == 0)
                        plain = std::make_unique<ImgMath::ImgProcessEdgeDetectionOutline>(), framed = std::make_unique<ImgMath::ImgProcessEdgeDetectionOutline>();
                    else
                        plain = std::make_unique<ImgMath::ImgProcessEdgeDetectionCenter>(), framed = std::make_unique<ImgMath::ImgProcessEdgeDetectionCenter>();
                    const auto ours = Moved (*Outlines (*plain, Picture (rows, channels), background), 0, 0);
                    const auto expected = Moved (*Outlines (*framed, Picture (Framed (rows), channels), background), -1, -1);
                    EXPECT_TRUE (kind == 1 || ! expected.empty());
                    EXPECT_EQ (ours, expected);
                }

    // The outlines enclose exactly the ink, with or without the background
    // flag (no outline of the white area round the ink), sampled at every
    // pixel's centre.
    for (const auto& rows : { pictures[0], pictures[2], pictures[4], pictures[5], pictures[9] })
        for (bool background : { true, false })
        {
            SCOPED_TRACE (::testing::Message() << rows[0] << " / " << rows[1] << " background " << background);
            ImgMath::ImgProcessEdgeDetectionOutline d;
            const auto* list = Outlines (d, Picture (rows), background);
            std::vector<Path> paths;
            for (int i = 0; i < list->GetCount(); ++i)
            {
                EXPECT_EQ (list->Get (i)->color, ImgMath::ColorRGB (0, 0, 0));
                Path p;
                for (const auto& q : PointsOf (*list->Get (i)))
                    p.emplace_back (q.first, q.second);
                paths.push_back (p);
            }
            const Grid g = Rasterise (paths, (int) rows[0].size(), (int) rows.size(), 1);
            for (int y = 0; y < (int) rows.size(); ++y)
                for (int x = 0; x < (int) rows[0].size(); ++x)
                    EXPECT_EQ (g.At (x, y), rows[(size_t) y][(size_t) x] == '#') << x << "," << y;
        }

    // A stroke one pixel wide on the first row, and one on the first column:
    // one open centreline through every pixel of each.
    for (const auto& rows : { std::vector<std::string> { "#######...", "..........", ".........." },
                              std::vector<std::string> { "#....", "#....", "#....", "#....", "#...." } })
    {
        ImgMath::ImgProcessEdgeDetectionCenter d;
        const auto* list = Outlines (d, Picture (rows), false);
        ASSERT_EQ (list->GetCount(), 1) << rows[0];
        EXPECT_TRUE (list->Get (0)->open);
        EXPECT_EQ (list->Get (0)->GetCount(), rows[0][1] == '#' ? 7 : 5);
    }
}
