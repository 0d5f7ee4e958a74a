#include "core/PolyList.h"

#include <gtest/gtest.h>

using namespace Corvantix;

namespace
{
POSITION Zero() { return POSITION (0, 0, 0, 0, 0, 0, 0, 0, 0); }
}

TEST (PolyPath, SubPathsClosingAndReuse)
{
    OutlinePath square;
    square.StartNewSubPath (0, 0);
    square.LineTo (10, 0);
    square.LineTo (10, 10);
    square.LineTo (0, 10);
    square.CloseSubPath();

    PolyList list;
    list.AddPath (square, Zero(), false, 1.0, 0.0);
    ASSERT_EQ (list.GetCount(), 1);  // the leading empty polyline is reused
    const Poly& p = *list.GetPoly (0);
    ASSERT_EQ (p.GetCount(), 5);
    EXPECT_EQ (p.GetPosition (2)[1], -10.0);  // y flipped
    EXPECT_TRUE (p.IsClosed());

    PolyList open;
    open.AddPath (square, Zero(), true, 1.0, 0.0);
    EXPECT_EQ (open.GetPoly (0)->GetCount(), 4);

    // A closing point that already equals the start adds nothing; two sub-paths give two polylines.
    OutlinePath two;
    two.StartNewSubPath (0, 0);
    two.LineTo (5, 0);
    two.LineTo (0, 0);
    two.CloseSubPath();
    two.StartNewSubPath (20, 0);
    two.LineTo (30, 0);
    PolyList both;
    both.AddPath (two, POSITION (100, 0, 1, 0, 0, 0, 0, 0, 0), false, 2.0, 0.5);
    ASSERT_EQ (both.GetCount(), 2);
    EXPECT_EQ (both.GetPoly (0)->GetCount(), 3);
    EXPECT_EQ (both.GetPoly (1)->GetPosition (1)[0], 160.0);  // scaled, then moved
    EXPECT_EQ (both.GetPoly (1)->GetPosition (1)[2], 2.0);

    PolyList empty;
    empty.AddPath (OutlinePath(), Zero(), false, 1.0, 0.0);
    ASSERT_EQ (empty.GetCount(), 1);
    EXPECT_EQ (empty.GetPoly (0)->GetCount(), 0);

    // A quadratic piece becomes arcs from the current point to its end.
    OutlinePath curve;
    curve.StartNewSubPath (0, 0);
    curve.QuadraticTo (50, -50, 100, 0);
    PolyList curved;
    curved.AddPath (curve, Zero(), false, 1.0, 0.0);
    const Poly& c = *curved.GetPoly (0);
    ASSERT_GT (c.GetCount(), 3);
    EXPECT_NEAR (c.GetLastVertex()->end[0], 100.0, 1e-4);
    int arcs = 0;
    for (int i = 0; i < c.GetCount(); ++i)
        arcs += c.GetVertex (i)->direction != 0 ? 1 : 0;
    EXPECT_GT (arcs, 0);
}
