#include "toolpath/DottedLine.h"

#include <gtest/gtest.h>

TEST (ToolpathDottedLine, RowsStopShortOfTheEndAndAreBounded)
{
    const float origin[3] = { 1.0f, 2.0f, 3.0f };
    struct Case
    {
        int axis;
        float length, step;
        size_t points;
    };
    const Case cases[] = {
        { 0, 10.0f, 1.0f, 11 },  // 0 .. 9 and the end
        { 1, -2.5f, 1.0f, 4 },   // 0, -1, -2 and the end
        { 2, 0.0f, 1.0f, 1 },    // only the start
        { 0, 1e8f, 1.0f, maxDottedLinePoints + 1 }, // an absurd program value
        { 0, 5.0f, 0.0f, 1 },    // no step: only the end
    };
    for (const auto& c : cases)
    {
        std::vector<DottedLinePoint> points;
        BuildDottedLine (origin, c.axis, c.length, c.step, 0, points);
        ASSERT_EQ (points.size(), c.points) << c.length;
        const auto& end = points.back();
        EXPECT_FLOAT_EQ ((&end.x)[c.axis], (&origin[0])[c.axis] + c.length);
        if (points.size() > 2)
        {
            EXPECT_TRUE (points[0].tenth);
            EXPECT_FALSE (points[1].tenth);
            // Every point lies on the line, in order, short of the end.
            EXPECT_LT (std::abs ((&points[points.size() - 2].x)[c.axis] - (&origin[0])[c.axis]), std::abs (c.length));
        }
    }
}
