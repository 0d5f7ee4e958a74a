// Backlash compensation on the sample stream and on the records: take-up moves at
// reversals of lines and at the quadrant points of arcs, internal and external.
#include "PlannerTestSupport.h"

#include "motion/BacklashCls.h"
#include "motion/PlanSummaryCls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
constexpr double backlashX = 0.1;

SettingsStruct BacklashSettings (int type, int blendMode)
{
    SettingsStruct s = MakeSettings();
    s.motorBacklashType = type;
    s.motionBlendBacklash = blendMode;
    SetBacklash (s, 0, backlashX);
    SetBacklash (s, 1, backlashX);
    return s;
}

/** Path length of the sample stream from the start. */
double PathLength (const Recorder& rec, const double* start)
{
    double length = 0.0;
    const double* prev = start;
    for (const auto& smp : rec.samples)
    {
        length += Dist3 (smp.position, prev);
        prev = smp.position;
    }
    return length;
}

double MinSpeedNear (const Recorder& rec, const double* point, double radius, double dt)
{
    double best = 1e9;
    for (size_t i = 1; i < rec.samples.size(); ++i)
        if (Dist3 (rec.samples[i].position, point) < radius)
            best = std::min (best, Dist3 (rec.samples[i].position, rec.samples[i - 1].position) / dt);
    return best;
}

int CountPasses (const Recorder& rec, int slot, int type)
{
    int n = 0;
    for (const auto& p : rec.passed)
        n += (p.slot == slot && p.type == type && p.kind == 0) ? 1 : 0;
    return n;
}

int CountKind1 (const Recorder& rec)
{
    int n = 0;
    for (const auto& p : rec.passed)
        n += p.kind == 1 ? 1 : 0;
    return n;
}
}

TEST (PlannerBacklash, LineReversalInternalTakeUpModes)
{
    // Up-right then up-left: X reverses at the corner K = (10, 10).
    const double start[9] = {};
    const double K[3] = { 10.0, 10.0, 0.0 };
    struct Case { int blendMode; bool restsAtCorner; int passesOfFirst; };
    const Case cases[] = {
        { 0, true, 1 },     // take-up as the second line's straight entry, from rest to rest
        { 1, false, 2 },    // take-up appended to the first line and blended on both sides
        { 2, false, 1 },    // take-up absorbed into the corner of the two lines
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "motionBlendBacklash " << c.blendMode);
        SettingsStruct s = BacklashSettings (2, c.blendMode);
        Program p;
        p.LineTo (10, 10, 0, 1200).LineTo (0, 20, 0, 1200);
        PlanSimulatorCls sim (s);
        Recorder rec;
        const auto result = sim.Run (p.Finish(), &rec);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_EQ (result.endSpeedCorrections, 0);

        // The second target is shifted by the offset now in effect on X.
        const double* last = rec.LastPosition();
        EXPECT_NEAR (last[0], -backlashX, 1e-12);
        EXPECT_NEAR (last[1], 20.0, 1e-12);

        const double cornerSpeed = MinSpeedNear (rec, K, 0.5, s.cycleTime);
        if (c.restsAtCorner)
        {
            EXPECT_LE (cornerSpeed, 2.0 * s.motionMaxDeceleration * s.cycleTime);
            // The path: first leg, the take-up along -X, the shifted second leg.
            EXPECT_NEAR (PathLength (rec, start), 2.0 * std::sqrt (200.0) + backlashX, 1e-3);
        }
        else
        {
            EXPECT_GT (cornerSpeed, 0.5);
        }
        EXPECT_EQ (CountPasses (rec, 1, MotionCmd::typeMoveLine), c.passesOfFirst);
    }
}

TEST (PlannerBacklash, LineReversalExternalRestsAndReportsDirections)
{
    SettingsStruct s = BacklashSettings (1, 0);
    Program p;
    p.LineTo (10, 10, 0, 1200).LineTo (0, 20, 0, 1200);
    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    ASSERT_EQ (result.state, MotionInterp::stateEnd);

    // No target is shifted; motion rests at the reversal for the controller.
    const double* last = rec.LastPosition();
    EXPECT_NEAR (last[0], 0.0, 1e-12);
    const double K[3] = { 10.0, 10.0, 0.0 };
    EXPECT_LE (MinSpeedNear (rec, K, 0.5, s.cycleTime), 2.0 * s.motionMaxDeceleration * s.cycleTime);
    EXPECT_EQ (CountKind1 (rec), 1);
    EXPECT_NEAR (sim.GetPlanner().GetBacklash (0), backlashX, 1e-12);
    EXPECT_EQ (sim.GetPlanner().GetBacklash (1), 0.0);
    EXPECT_EQ (sim.GetPlanner().GetBacklashValue (0), 0.0);
}

TEST (PlannerBacklash, FullCircleSplitsAtQuadrantPoints)
{
    // A full circle of radius 10 about the origin from angle 0, counter-clockwise.
    struct Case { int type; int subRecords; int kind1; };
    const Case cases[] = { { 2, 6, 0 }, { 1, 3, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "backlash type " << c.type);
        SettingsStruct s = BacklashSettings (c.type, 0);
        const double start[9] = { 10.0, 0.0, 0.0 };
        Program p (start);
        p.ArcTo (10, 0, 0, 0, 0, true, 600);
        PlanSimulatorCls sim (s);
        Recorder rec;
        const auto result = sim.Run (p.Finish(), &rec);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_EQ (result.endSpeedCorrections, 0);

        // The arc record and its parts all pass, each once.
        int parts = 0;
        for (const auto& r : rec.passed)
            parts += (r.slot == 1 && r.kind == 0 && r.type != MotionCmd::typeEnd) ? 1 : 0;
        EXPECT_EQ (parts, 1 + c.subRecords);
        EXPECT_EQ (CountKind1 (rec), c.kind1);

        // Motion rests at the three quadrant points it splits at.
        const double quadrants[3][3] = { { 0.0, 10.0, 0.0 }, { -10.0, 0.0, 0.0 }, { 0.0, -10.0, 0.0 } };
        for (const auto& q : quadrants)
            EXPECT_LE (MinSpeedNear (rec, q, 0.3, s.cycleTime), 2.0 * s.motionMaxDeceleration * s.cycleTime + 1e-9);

        // Internal: the take-up lines shift the rest of the circle; once both axes
        // have turned back to positive travel the end is unshifted.
        const double* last = rec.LastPosition();
        EXPECT_NEAR (last[0], 10.0, 1e-9);
        EXPECT_NEAR (last[1], 0.0, 1e-9);
        if (c.type == 2)
        {
            double minX = 1e9;
            for (const auto& smp : rec.samples)
                minX = std::min (minX, smp.position[0]);
            // The arc's left half runs with X shifted by -backlash.
            EXPECT_NEAR (minX, -10.0 - backlashX, 1e-6);
        }
    }
}

TEST (PlannerBacklash, ArcSplitRecords)
{
    // The record side of the split, without running: the parts of a half circle
    // from angle 0 (one quadrant point inside, at pi/2).
    SettingsStruct s = BacklashSettings (2, 0);
    TestRing ring (64);
    BacklashCls b;
    b.Bind (&s, nullptr, &ring);
    b.Init();
    const double from[9] = { 10.0, 0.0, 0.0 };
    const double to[9] = { -10.0, 0.0, 0.0 };
    const double c[3] = { 0.0, 0.0, 0.0 };
    ASSERT_TRUE (ring.Push (MakeArc (from, to, c, MotionCmd::arcPlaneXY, true, 600)));
    Data* arc = ring.Read();
    std::memcpy (b.lastEnd, from, sizeof (from));
    b.limitSlot = arc->slot;
    b.Analyze (arc);

    ASSERT_EQ (arc->GetSubRecordCount(), 2);
    const Data* line = arc->GetSubRecord (0);
    const Data* rest = arc->GetSubRecord (1);
    EXPECT_NEAR (arc->move.arcSweep, PlannerMath::pi / 2.0, 1e-12);
    EXPECT_NEAR (arc->move.end[0], 0.0 - backlashX, 1e-12);   // the record was shifted for X's reversal at its start
    EXPECT_NEAR (arc->move.end[1], 10.0, 1e-12);
    EXPECT_EQ (line->type, MotionCmd::typeMoveLine);
    EXPECT_NEAR (line->move.groupLength[0], backlashX, 1e-12);
    EXPECT_NEAR (line->move.end[1], 10.0 - backlashX, 1e-12);
    EXPECT_EQ (rest->type, MotionCmd::typeMoveArc);
    EXPECT_NEAR (rest->move.arcSweep, PlannerMath::pi / 2.0, 1e-12);
    EXPECT_NEAR (rest->move.end[0], -10.0 - backlashX, 1e-12);
    EXPECT_NEAR (rest->move.end[1], -backlashX, 1e-12);
    EXPECT_NEAR (arc->move.groupLength[0] + rest->move.groupLength[0], 10.0 * PlannerMath::pi, 1e-9);
}

TEST (PlannerBacklash, CamProgramsWithBacklashKeepLimitsAndPath)
{
    struct Case { int type; int blendMode; };
    const Case cases[] = { { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " blend " << c.blendMode);
        SettingsStruct s = MakeSettings();
        s.motorBacklashType = c.type;
        s.motionBlendBacklash = c.blendMode;
        SetBacklash (s, 0, 0.05);
        SetBacklash (s, 1, 0.03);
        SetBacklash (s, 2, 0.02);
        for (double& t : s.motionBlendTolerance)
            t = 0.1;
        PlanSimulatorCls sim (s);
        PlanSummaryCls summary (sim.GetRing().GetCapacity());
        const auto result = sim.Run (MakeCamProgram (21, 300, 0.05, 5.0), &summary);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_EQ (result.endSpeedCorrections, 0);
        EXPECT_LE (summary.maxAccelRatio, std::sqrt (2.0) * 25.0 / 100.0 * (1.0 + 1e-3));
        // The internal type shifts targets by the take-up in effect.
        const double shift = c.type == 2 ? std::sqrt (0.05 * 0.05 + 0.03 * 0.03 + 0.02 * 0.02) : 0.0;
        EXPECT_LE (summary.maxDeviation, 0.1 + shift + 1e-9);
    }
}
