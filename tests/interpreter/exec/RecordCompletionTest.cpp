#include "HandlerFixture.h"

#include <cstring>

using namespace HandlerTest;

namespace
{
    constexpr double pi = 3.141592653589793;

    MotionCmd::Data Line (const POSITION& from, const POSITION& to, double feedF, int type = MotionCmd::typeMoveLine)
    {
        MotionCmd::Data r;
        r.type = type;
        from.ToAxisArray (r.move.start);
        to.ToAxisArray (r.move.end);
        r.move.feedMode = MotionCmd::feedUnitsPerMinute;
        r.move.feedF = feedF;
        return r;
    }

    MotionCmd::Data XYArc (const POSITION& from, const POSITION& to, double radius, double sweep)
    {
        MotionCmd::Data r = Line (from, to, 600, MotionCmd::typeMoveArc);
        r.move.arcRadius = radius;
        r.move.arcSweep = sweep;
        return r;       // centre at the origin, plane XY
    }
}

TEST (RecordCompletion, StraightMove)
{
    MotionCmd::Data r = Line (POSITION (0, 0, 0), POSITION (3, 4, 0), 600);
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (r.move.groupLength[0], 5.0);
    EXPECT_DOUBLE_EQ (r.move.direction[0], 0.6);
    EXPECT_DOUBLE_EQ (r.move.direction[1], 0.8);
    EXPECT_DOUBLE_EQ (r.move.axisRatio[0], 0.6);
    EXPECT_DOUBLE_EQ (r.move.axisRatio[1], 0.8);
    EXPECT_EQ (r.move.axisRatio[2], 0.0);
    EXPECT_DOUBLE_EQ (r.move.feed, 10.0);
    EXPECT_DOUBLE_EQ (r.move.arcCenter[0], 1.5);
    EXPECT_DOUBLE_EQ (r.move.arcSweep, pi);
    EXPECT_EQ (r.move.arcNormal[2], 1.0);
}

TEST (RecordCompletion, QuarterCircleAndHelix)
{
    MotionCmd::Data quarter = XYArc (POSITION (10, 0, 0), POSITION (0, 10, 0), 10, pi / 2);
    Interpreter::CompleteMotionRecord (&quarter, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (quarter.move.groupLength[0], 10 * pi / 2);
    EXPECT_DOUBLE_EQ (quarter.move.axisRatio[0], 1.0);
    EXPECT_DOUBLE_EQ (quarter.move.axisRatio[1], 1.0);
    EXPECT_EQ (quarter.move.axisRatio[2], 0.0);
    // Tangents: +Y at the start, -X at the end.
    EXPECT_NEAR (quarter.move.direction[0], 0.0, 1e-15);
    EXPECT_NEAR (quarter.move.direction[1], 1.0, 1e-15);
    EXPECT_NEAR (quarter.move.endDirection[0], -1.0, 1e-15);

    MotionCmd::Data helix = XYArc (POSITION (10, 0, 0), POSITION (10, 0, 5), 10, 2 * pi);
    Interpreter::CompleteMotionRecord (&helix, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (helix.move.groupLength[0], std::hypot (20 * pi, 5.0));
    const double rise = 5.0 / (2 * pi);
    EXPECT_NEAR (helix.move.direction[2], rise / std::hypot (10.0, rise), 1e-15);

    MotionCmd::Data clockwise = XYArc (POSITION (10, 0, 0), POSITION (0, -10, 0), 10, -pi / 2);
    Interpreter::CompleteMotionRecord (&clockwise, nullptr, Interpreter::RunSettings());
    EXPECT_NEAR (clockwise.move.direction[1], -1.0, 1e-15);
}

TEST (RecordCompletion, InverseTimeIsStableWhenCompletedTwice)
{
    MotionCmd::Data r = Line (POSITION (0, 0, 0), POSITION (30, 40, 0), 2);
    r.move.feedMode = MotionCmd::feedInverseTime;
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (r.move.feed, 50 * 2 / 60.0);
    EXPECT_EQ (r.move.feedMode, MotionCmd::feedUnitsPerMinute);
    const MotionCmd::Data once = r;
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    EXPECT_EQ (std::memcmp (static_cast<const MotionCmd::Fields*> (&once), static_cast<const MotionCmd::Fields*> (&r),
                            sizeof (MotionCmd::Fields)), 0);
}

TEST (RecordCompletion, OtherRecordsPassUnchanged)
{
    MotionCmd::Data delay;
    delay.type = MotionCmd::typeDelay;
    delay.delay.seconds = 2.5;
    const MotionCmd::Data before = delay;
    EXPECT_EQ (Interpreter::CompleteMotionRecord (&delay, nullptr, Interpreter::RunSettings()), 0);
    EXPECT_EQ (std::memcmp (static_cast<const MotionCmd::Fields*> (&before), static_cast<const MotionCmd::Fields*> (&delay),
                            sizeof (MotionCmd::Fields)), 0);
    EXPECT_EQ (Interpreter::CompleteMotionRecord (nullptr, nullptr, Interpreter::RunSettings()), 0);
}
