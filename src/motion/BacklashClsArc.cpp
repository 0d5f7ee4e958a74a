// Backlash take-up on arcs, part of BacklashCls.
#include "motion/BacklashCls.h"

#include "core/PlaneGeometry.h"
#include "settings/SettingsStruct.h"
#include "motion/PlannerMath.h"

#include <cmath>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = geomTolerance;
constexpr double halfPi = 1.5707963267948966;

/** The in-plane pair of a direction turned by angle. */
void TurnPair (const double* in, double* out, double angle, int i1, int i2) noexcept
{
    const double c = std::cos (angle), s = std::sin (angle);
    out[i1] = c * in[i1] - s * in[i2];
    out[i2] = s * in[i1] + c * in[i2];
}
}

/*  On an arc an axis reverses where the tangent turns through a multiple of a
    quarter turn, so the arc is split at every such angle it passes: with the
    internal type a take-up line is inserted between the two parts (the rest of
    the arc shifted by the step), with the external type the first part ends at
    rest. The parts are sub-records, walked in the order they were added. */
void BacklashCls::AnalyzeArcBacklash (Data* record)
{
    if (! record->IsArc() || record->slot != limitSlot)
        return;

    auto& m = record->move;
    double b = NextQuadrantAngle (m.arcStartAngle, m.arcSweep);
    double c = NormalizeAngle (b - m.arcStartAngle);
    arcSplitCount = 0;
    record->ClearSubRecords();

    const bool internal = settings->motorBacklashType == 2;
    double remainingSweep = m.arcSweep;
    double f = c;

    while (std::fabs (remainingSweep) >= std::fabs (f) + tol && std::fabs (f) > tol)
    {
        CalcBacklashArrayArc (record, c);
        DeltaBacklash (record);
        record->AddSubRecord();

        if (internal)
        {
            record->AddSubRecord();
            if (AddArcBacklash (record, f) == 0)
                break;
        }
        else
        {
            AddArcBacklashExternal (record, f);
        }

        const Data* rest = record->GetSubRecord (record->GetSubRecordCount() - 1);
        const double g = NextQuadrantAngle (rest->move.arcStartAngle, rest->move.arcSweep);
        f = NormalizeAngle (g - rest->move.arcStartAngle);
        c += NormalizeAngle (g - b);
        b = g;
        remainingSweep = rest->move.arcSweep;
    }
}

void BacklashCls::CalcBacklashArrayArc (Data* record, double angle) noexcept
{
    const auto& m = record->move;
    const int i1 = PlaneFirst (m.arcPlane), i2 = PlaneSecond (m.arcPlane);
    double d[9];
    std::memcpy (d, m.direction.values, sizeof (d));
    // The direction a little beyond the split point decides.
    TurnPair (m.direction.values, d, angle + Sign (m.arcSweep) * 0.15707963267948966, i1, i2);

    for (int k = 0; k < 9; ++k)
    {
        if (d[k] > tol && takeUp[k] > 0.0)
            takeUp[k] = 0.0;
        else if (d[k] < -tol && takeUp[k] < tol)
            takeUp[k] = RoundedBacklash (*settings, k);
    }
}

/*  The arc A (the record itself for the first split, else the rest of the arc
    from the previous split) is cut at angle from its start; L and R, the two
    newest sub-records, become the take-up line and the rest of the arc. */
int BacklashCls::AddArcBacklash (Data* record, double angle) noexcept
{
    const int n = record->GetSubRecordCount();
    Data* A = arcSplitCount == 0 ? record : record->GetSubRecord (arcSplitCount - 1);
    Data* L = record->GetSubRecord (n - 2);
    Data* R = record->GetSubRecord (n - 1);
    if (A == nullptr || L == nullptr || R == nullptr)
        return 0;

    // 1. and 2. A cut at the angle, R the rest of the arc.
    ArcBeforeCut old;
    cutArc (record, A, R, angle, halfPi, old);
    auto& a = A->move;
    auto& rm = R->move;

    // 3. The take-up line from A's new end by the step.
    L->Clear();
    L->type = MotionCmd::typeMoveLine;
    L->slot = record->slot;
    L->line = record->line;
    auto& lm = L->move;
    lm.feed = a.feed;
    lm.arcNormal[2] = 1.0;
    std::memcpy (lm.start.values, a.end.values, sizeof (lm.start.values));
    std::memcpy (lm.end.values, a.end.values, sizeof (lm.end.values));
    const double stepLength = Norm3 (takeUpStep);
    for (int i = 0; i < 3; ++i)
    {
        lm.end[i] = a.end[i] + takeUpStep[i];
        lm.delta[i] = takeUpStep[i];
        const double u = stepLength > 0.0 ? takeUpStep[i] / stepLength : 0.0;
        lm.direction[i] = lm.endDirection[i] = lm.axisRatio[i] = u;
    }
    lm.groupLength[0] = stepLength;
    lm.cornerAngle[0] = halfPi;

    // 4. R: the rest of the arc, shifted by the step.
    for (int i = 0; i < 3; ++i)
    {
        rm.arcCenter[i] = a.arcCenter[i] + takeUpStep[i];
        rm.end[i] = old.end[i] + takeUpStep[i];
        rm.start[i] = lm.end[i];
    }
    for (int k = 0; k < 9; ++k)
    {
        rm.endDirection[k] = old.endDirection[k];
        rm.axisRatio[k] = old.ratio[k];
    }
    for (int i = 0; i < 3; ++i)
        rm.direction[i] = a.endDirection[i];

    // 5. Backlash state and feed of the new parts.
    for (int k = 0; k < 9; ++k)
        lm.backlashState[k] = rm.backlashState[k] = takeUp[k];
    rm.feed = a.feed;

    // 6. The first part and the line must stay inside the motor limits.
    const bool ok = CheckMotionLimits (A, 1) == 0 && CheckMotionLimits (L, 1) == 0;
    if (! ok)
    {
        if (arcSplitCount != 0)
        {
            record->RemoveLastSubRecord();
            record->RemoveLastSubRecord();
        }
        else
        {
            record->RemoveLastSubRecord();
            record->RemoveFirstSubRecord();
        }
        splitOtherGroups (A, nullptr, nullptr, old);
        return 0;
    }

    // 7. The other groups split in proportion.
    splitOtherGroups (A, L, R, old);
    arcSplitCount += 2;
    return 1;
}

/*  Groups A/B/C and U/V/W of an arc split at a quadrant point: the two arc parts
    take their shares of the length, the take-up line none; the rest carries the
    old end point, and the first part and the line end where the rest begins. */
void BacklashCls::splitOtherGroups (Data* A, Data* line, Data* rest, const ArcBeforeCut& old) noexcept
{
    auto& a = A->move;
    for (int g = 1; g < 3; ++g)
    {
        const double lengthA = old.shareA * old.length[g];
        const double lengthRest = old.length[g] - lengthA;
        a.groupLength[g] = lengthA;
        a.cornerAngle[g] = 0.0;
        if (rest != nullptr)
        {
            rest->move.groupLength[g] = lengthRest;
            rest->move.cornerAngle[g] = old.corner[g];
        }
        if (line != nullptr)
        {
            line->move.groupLength[g] = 0.0;
            line->move.cornerAngle[g] = 0.0;
        }
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            const double splitPoint = old.end[k] - old.endDirection[k] * lengthRest;
            if (rest != nullptr)
            {
                rest->move.direction[k] = old.endDirection[k];
                rest->move.endDirection[k] = old.endDirection[k];
                rest->move.axisRatio[k] = old.ratio[k];
                rest->move.end[k] = old.end[k];
                rest->move.start[k] = splitPoint;
            }
            a.end[k] = splitPoint;
            if (line != nullptr)
            {
                line->move.end[k] = splitPoint;
                line->move.start[k] = splitPoint;
            }
        }
    }
}

/*  Cuts arc A at the angle from its start: A keeps the first part, R (filled
    from A) takes the rest up to A's old end. A's end goes onto the circle and,
    along the plane's normal, back by the length R takes; R's start, end and
    directions are left to the caller. old holds what A was before the cut. */
void BacklashCls::cutArc (Data* record, Data* A, Data* R, double angle, double cornerAngleA,
                          ArcBeforeCut& old) noexcept
{
    auto& a = A->move;
    const int i1 = PlaneFirst (a.arcPlane), i2 = PlaneSecond (a.arcPlane), in = PlaneNormal (a.arcPlane);

    const double oldSweep = a.arcSweep, oldEndAngle = a.arcEndAngle;
    std::memcpy (old.end, a.end.values, sizeof (old.end));
    std::memcpy (old.endDirection, a.endDirection.values, sizeof (old.endDirection));
    std::memcpy (old.ratio, a.axisRatio.values, sizeof (old.ratio));
    std::memcpy (old.length, a.groupLength, sizeof (old.length));
    std::memcpy (old.corner, a.cornerAngle, sizeof (old.corner));

    // R starts as a copy of A: plane, radius, feed and modes.
    static_cast<MotionCmd::Fields&> (*R) = *A;
    R->slot = record->slot;
    R->line = record->line;
    auto& rm = R->move;
    for (int g = 0; g < 3; ++g)
    {
        rm.entryLength[g] = rm.entryRadius[g] = rm.exitLength[g] = rm.exitRadius[g] = 0.0;
        rm.entrySweep[g] = rm.exitSweep[g] = 0.0;
    }

    // Sweep, angles and lengths of the two arc parts.
    const double newEndAngle = a.arcStartAngle + angle;
    old.shareA = oldSweep != 0.0 ? std::fabs (angle / oldSweep) : 0.0;
    a.arcSweep = angle;
    a.arcEndAngle = newEndAngle;
    rm.arcSweep = oldSweep - angle;
    rm.arcStartAngle = newEndAngle;
    rm.arcEndAngle = oldEndAngle;
    rm.cornerAngle[0] = old.corner[0];
    a.cornerAngle[0] = cornerAngleA;
    a.groupLength[0] = old.shareA * old.length[0];
    rm.groupLength[0] = old.length[0] - a.groupLength[0];

    // A's end on the circle; along the normal pulled back by the removed length.
    a.end[i1] = a.arcCenter[i1] + a.arcRadius * std::cos (newEndAngle);
    a.end[i2] = a.arcCenter[i2] + a.arcRadius * std::sin (newEndAngle);
    a.end[in] = old.end[in] - rm.groupLength[0] * a.direction[in];
    TurnPair (a.direction.values, a.endDirection.values, angle, i1, i2);
}

void BacklashCls::AddArcBacklashExternal (Data* record, double angle) noexcept
{
    const int n = record->GetSubRecordCount();
    Data* A = arcSplitCount == 0 ? record : record->GetSubRecord (arcSplitCount - 1);
    Data* R = record->GetSubRecord (n - 1);
    if (A == nullptr || R == nullptr)
        return;

    ArcBeforeCut old;
    cutArc (record, A, R, angle, 0.0, old);
    auto& a = A->move;
    auto& rm = R->move;

    for (int i = 0; i < 3; ++i)
    {
        rm.end[i] = old.end[i];
        rm.start[i] = a.end[i];
        rm.endDirection[i] = old.endDirection[i];
        rm.axisRatio[i] = old.ratio[i];
        rm.direction[i] = a.endDirection[i];
    }
    for (int k = 0; k < 9; ++k)
        rm.backlashState[k] = takeUp[k];
    rm.feed = a.feed;

    splitOtherGroups (A, nullptr, R, old);
    A->stopHere = 1;
    arcSplitCount += 1;
}
