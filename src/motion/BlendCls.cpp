/*
 * Rounds the corner between two consecutive motion records with a circular arc, separately for the
 * axis groups 0-2, 3-5 and 6-8. AnalyzePoints picks the groups to blend and _StartBlend runs the
 * stages in a fixed order: side of each arc, directions away from the corner, radius and tangent
 * length, then the exact circle. The stages pass results through members such as blendGroup,
 * inDirection and blendRadius, and a later stage may still clear a group's flag. The result goes
 * into the records themselves: their legs are shortened, and the blend is stored half as the first
 * one's exit and half as the second one's entry.
 */
#include "motion/BlendCls.h"

#include "core/PlaneGeometry.h"
#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = geomTolerance;
// Keeps corners at a threshold out of the blend, in radians: with a join angle of 0.1 a corner of
// 0.1005 is passed over and one of 0.102 is blended. Near the break angle it works the other way,
// refusing corners slightly below it.
constexpr double cornerMargin = 0.001;

/** The direction angle of a vector in a plane. */
double AngleIn (const double* v, int i1, int i2) noexcept { return std::atan2 (v[i2], v[i1]); }

/** The in-plane components of v turned by angle (radians); the normal component is left. */
void TurnInPlane (double* v, double angle, int i1, int i2) noexcept
{
    const double c = std::cos (angle), s = std::sin (angle);
    const double a = v[i1], b = v[i2];
    v[i1] = c * a - s * b;
    v[i2] = s * a + c * b;
}

/** The unit vector from a to b over three components; zero when they coincide. */
void UnitFromTo (const double* a, const double* b, double* out) noexcept
{
    // Also gives the chord direction from the corner to a point on an arc. The zero result for
    // coinciding points avoids a division by zero.
    double d[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
    const double n = Norm3 (d);
    for (int i = 0; i < 3; ++i)
        out[i] = n > 0.0 ? d[i] / n : 0.0;
}

/** The normalised cross product a x b, turned so that its Z component is not negative. */
void PlaneNormalOf (const double* a, const double* b, double* n) noexcept
{
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const double len = Norm3 (n);
    if (len > 0.0)
        for (int i = 0; i < 3; ++i)
            n[i] /= len;
    // Turning the normal up makes both turn senses share one normal, so the sense shows in the
    // sign of the sweep instead. For a = (1,0,0) and b = (0,-1,0) the product is (0,0,-1) and the
    // result (0,0,1). It also keeps BuildFrame away from normals pointing straight down, for which
    // its first two rows would no longer fit the third. Parallel inputs leave a zero vector.
    if (n[2] < 0.0)
        for (int i = 0; i < 3; ++i)
            n[i] = -n[i];
}

/** The angle of Q about C in the frame F. */
double FrameAngle (const double frame[3][3], const double* q, const double* c) noexcept
{
    // Rows 0 and 1 of the frame span the blend plane, so the offset's share along the normal drops
    // out of the angle.
    const double d[3] = { q[0] - c[0], q[1] - c[1], q[2] - c[2] };
    return std::atan2 (Dot3 (frame[1], d), Dot3 (frame[0], d));
}

double SignTurn (double angleDifference) noexcept
{
    // A difference of exactly zero counts as a positive turn, so the result can be used as a
    // factor without a zero case.
    return NormalizeAngle (angleDifference) < 0.0 ? -1.0 : 1.0;
}
}

//==============================================================================
BlendCls::BlendCls() noexcept
{
    std::memset (groupTolerance, 0, sizeof (groupTolerance));
    std::memset (blendGroup, 0, sizeof (blendGroup));
    firstArcSide = secondArcSide = 0;
    std::memset (inDirection, 0, sizeof (inDirection));
    std::memset (outDirection, 0, sizeof (outDirection));
    std::memset (firstArcAngle, 0, sizeof (firstArcAngle));
    std::memset (secondArcAngle, 0, sizeof (secondArcAngle));
    std::memset (blendRadius, 0, sizeof (blendRadius));
    std::memset (tangentLength, 0, sizeof (tangentLength));
    turnSign = 1.0;
    hasBacklash = 0;
}

void BlendCls::Bind (const SettingsStruct* settingsToUse, InterpolatorHost* hostToUse) noexcept
{
    // Only the pointers are kept, so both objects must outlive the blending. A null host is
    // allowed and means that no feed override is applied; null settings make AnalyzePoints return
    // at once.
    settings = settingsToUse;
    host = hostToUse;
}

void BlendCls::Init() noexcept
{
    // The tolerances survive this reset. Directions, radii and lengths need no clearing, because
    // they are computed again for each flagged group before they are read.
    std::memset (blendGroup, 0, sizeof (blendGroup));
    firstArcSide = secondArcSide = 0;
}

void BlendCls::SetTolerance (const double* values) noexcept
{
    // A null pointer sets zero tolerances, which makes AnalyzePoints leave every group unblended.
    for (int g = 0; g < 3; ++g)
        groupTolerance[g] = values != nullptr ? values[g] : 0.0;
}

double BlendCls::PointDistance (const double* a, const double* b) noexcept
{
    const double d[3] = { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
    return Norm3 (d);
}

void BlendCls::BuildFrame (const double* n, double f[3][3]) noexcept
{
    // Builds a right-handed frame whose third row is n, by the smallest rotation that takes Z onto
    // n. For a unit normal, e equals 1/(1+z). With n = (0.6, 0, 0.8), e is 0.2/0.36 = 0.556 and
    // the first row becomes (0.8, 0, -0.6). For n along +Z, xy is zero, e is set to 0 and the
    // frame is the identity.
    const double x = n[0], y = n[1], z = n[2];
    const double xy = x * x + y * y;
    const double e = xy > 0.0 ? (1.0 - z) / xy : 0.0;
    f[0][0] = 1.0 - x * x * e; f[0][1] = -x * y * e;      f[0][2] = -x;
    f[1][0] = -x * y * e;      f[1][1] = 1.0 - y * y * e; f[1][2] = -y;
    f[2][0] = x;               f[2][1] = y;               f[2][2] = z;
}

void BlendCls::BuildGroupFrames (const double* normals, double frames[3][3][3]) noexcept
{
    for (int g = 0; g < 3; ++g)
        BuildFrame (normals + 3 * g, frames[g]);
}

BlendCls::PlaneAxes BlendCls::planeOf (const Data* arcRecord) const noexcept
{
    const int p = arcRecord->move.arcPlane;
    return { PlaneFirst (p), PlaneSecond (p), PlaneNormal (p) };
}

//==============================================================================
void BlendCls::AnalyzePoints (Data* first, Data* second)
{
    // The later stages read the settings without testing them again, so this check has to stay
    // ahead of them.
    if (settings == nullptr)
        return;

    // A corner at or above the break angle in any group is too sharp to blend at all.
    for (int g = 0; g < 3; ++g)
        if (first->move.cornerAngle[g] >= settings->motionBreakAngle[g] - cornerMargin)
            return;

    bool any = false;
    for (int g = 0; g < 3; ++g)
    {
        // The corner angle is stored on the first record and belongs to the joint with the second.
        // Groups are chosen independently: X/Y/Z may be blended while the other two pass the
        // corner unchanged.
        blendGroup[g] = first->move.cornerAngle[g] > settings->motionJoinAngle[g] + cornerMargin ? 1 : 0;
        // Without a tolerance the radius formula gives zero, so the group is dropped before any
        // geometry is computed.
        if (groupTolerance[g] < tol)
            blendGroup[g] = 0;
        any = any || blendGroup[g] != 0;
    }

    if (any)
        _StartBlend (first, second);
}

//==============================================================================
void BlendCls::_DetermineType (const Data* first, const Data* second) noexcept
{
    // The side is the sign with which the blend radius is added to an arc's radius: +1 puts the
    // blend circle outside the arc's circle, -1 inside. It stays 0 for a line.
    firstArcSide = secondArcSide = 0;
    const Data* arc = first->IsArc() ? first : second;
    const PlaneAxes ax = planeOf (arc);

    // The sum of the two directions that lead away from the corner. It points into the corner's
    // opening, where the blend centre will lie.
    double t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = second->move.direction[i] - first->move.endDirection[i];

    if (first->IsArc())
    {
        const double* ed = first->move.endDirection.values;
        const double back[3] = { -ed[0], -ed[1], -ed[2] };
        // The turn from the way back along the arc to the opening t. A counter-clockwise arc about
        // the origin that ends at (10,0) heads along +Y, so the way back is at -90 degrees. A
        // following line along +X gives t at -45 degrees and a = +45, with the sweep's sign, hence
        // +1; a line along -X gives -45 and hence -1.
        const double a = NormalizeAngle (AngleIn (t, ax.first, ax.second) - AngleIn (back, ax.first, ax.second));
        firstArcSide = a * first->move.arcSweep >= 0.0 ? 1 : -1;
    }
    if (second->IsArc())
    {
        // The difference is taken the other way round than for the first arc, because this arc
        // runs away from the corner and its centre lies on the opposite side of the direction
        // used.
        const double b = NormalizeAngle (AngleIn (second->move.direction.values, ax.first, ax.second) - AngleIn (t, ax.first, ax.second));
        secondArcSide = b * second->move.arcSweep >= 0.0 ? 1 : -1;
    }
}

void BlendCls::_GetDirVectors (const Data* first, const Data* second) noexcept
{
    const bool lines = ! first->IsArc() && ! second->IsArc();
    for (int g = 0; g < 3; ++g)
    {
        if (blendGroup[g] == 0)
            continue;
        // Groups 1 and 2 move in straight lines even when X/Y/Z runs an arc, so they always take
        // the simple form. Both vectors point away from the corner, which is why the incoming
        // direction is negated.
        if (g > 0 || lines)
        {
            for (int i = 0; i < 3; ++i)
            {
                inDirection[3 * g + i] = -first->move.endDirection[3 * g + i];
                outDirection[3 * g + i] = second->move.direction[3 * g + i];
            }
            if (g == 0)
            {
                firstArcAngle[0] = secondArcAngle[0] = 0.0;
                turnSign = 1.0;
            }
        }
    }

    if (blendGroup[0] != 0 && ! lines)
        arcDirVectors (first, second);
}

/*  Directions of group X/Y/Z when an arc takes part. A reference angle phi, a
    half-opening delta and the turn sense are fixed from the corner's geometry;
    each arc then gives the angle of it that the blend may use (never beyond a
    quadrant point with backlash, never more than half the arc), and an arc on
    whose inner side the blend lies gives a chord direction instead of its
    tangent. */
void BlendCls::arcDirVectors (const Data* first, const Data* second) noexcept
{
    // One plane serves both records: with two arcs, the first one's plane is used for the second
    // as well, so both must lie in the same plane.
    const Data* arcRec = first->IsArc() ? first : second;
    const PlaneAxes ax = planeOf (arcRec);
    const int i1 = ax.first, i2 = ax.second;
    // The end of the first record is the corner for both records; the second one's start is not
    // read.
    const double* K = first->move.end.values;
    // With backlash present, a quadrant point is where an axis reverses and its play is taken up,
    // so the blend must not reach past it.
    const bool withBacklash = settings->motorBacklashType != 0 && hasBacklash != 0;

    const double R1 = first->IsArc() ? first->move.arcRadius : 0.0;
    const double R2 = second->IsArc() ? second->move.arcRadius : 0.0;
    const double* c1 = first->move.arcCenter;
    const double* c2 = second->move.arcCenter;

    double phi = 0.0, delta = pi / 2.0;
    if (first->IsArc() && second->IsArc())
    {
        const double dc[3] = { c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2] };
        const double d = PointDistance (c1, c2);
        phi = AngleIn (dc, i1, i2);
        // The angle between the line of centres and the radii to the points where a common outer
        // tangent touches both circles. For R1 = 10, R2 = 5 and d = 10 it is 90 - 30 = 60 degrees.
        // Equal radii give a right angle, and the min keeps asin in its domain when one circle
        // lies within the other.
        delta = std::fabs (R1 - R2) < tol || d <= 0.0 ? pi / 2.0 : pi / 2.0 - std::asin (std::min (1.0, std::fabs (R1 - R2) / d));
        const double kc[3] = { K[0] - c1[0], K[1] - c1[1], K[2] - c1[2] };
        // Tells on which side of the line from c1 to c2 the corner lies. blendArcArc turns towards
        // that side to choose between the two mirrored positions of the blend centre.
        turnSign = SignTurn (AngleIn (kc, i1, i2) - phi);
    }
    else if (first->IsArc())
    {
        phi = AngleIn (second->move.direction.values, i1, i2);
        const double* ed = first->move.endDirection.values;
        const double back[3] = { -ed[0], -ed[1], -ed[2] };
        // The sense of the turn from the line, taken away from the corner, to the arc's way back.
        // blendArcLine uses it to place the centre on the arc's side of the line.
        turnSign = SignTurn (AngleIn (back, i1, i2) - phi);
    }
    else
    {
        const double* ed = first->move.endDirection.values;
        const double back[3] = { -ed[0], -ed[1], -ed[2] };
        phi = AngleIn (back, i1, i2);
        turnSign = SignTurn (AngleIn (second->move.direction.values, i1, i2) - phi);
    }

    firstArcAngle[0] = secondArcAngle[0] = 0.0;

    if (first->IsArc())
    {
        const double E1 = first->move.arcEndAngle, S1 = first->move.arcSweep;
        if (firstArcSide > 0)
        {
            for (int i = 0; i < 3; ++i)
                inDirection[i] = -first->move.endDirection[i];
            // The sweep is negated because the blend eats into this arc backwards from its end.
            const double q = NextQuadrantAngle (E1, -S1);
            double limit = q;
            if (! withBacklash)
            {
                const double g = phi + turnSign * pi / 2.0;
                // Without backlash the limit may move on to g, but only if g lies further back
                // along the arc than the quadrant point; otherwise the quadrant point stays the
                // limit.
                if (NormalizeAngle (g - q) * -Sign (S1) > tol)
                    limit = g;
            }
            firstArcAngle[0] = NormalizeAngle (limit - E1);
            // At most half of the arc is given to this corner, so that the other half stays for
            // the corner at its far end. The sign is opposite to the sweep because the angle is
            // measured back from the end.
            if (std::fabs (firstArcAngle[0]) > std::fabs (S1) / 2.0)
                firstArcAngle[0] = -S1 / 2.0;
        }
        else
        {
            double h;
            if (! second->IsArc() || secondArcSide > 0)
            {
                double a;
                // The point where the arc runs parallel to the line but in the opposite sense. For
                // a counter-clockwise arc ending at 0 degrees and a line heading 180 degrees, that
                // is 270 degrees, so a = -90.
                if (! second->IsArc())
                    a = NormalizeAngle (phi + Sign (S1) * pi / 2.0 - E1);
                else
                    a = (R1 >= R2 ? delta : pi - delta) * turnSign - NormalizeAngle (E1 - phi);
                a = NormalizeAngle (a);
                if (std::fabs (a) > std::fabs (S1) / 2.0)
                    a = -S1 / 2.0;
                firstArcAngle[0] = a;
                h = E1 + a;
            }
            else
            {
                // The blend lies inside both circles here, and the angle used is small: a
                // tolerance of 1 on a radius of 10 gives asin(0.05), about 0.05 rad. The test of
                // the radius keeps asin in its domain.
                double omega = groupTolerance[0] < 2.0 * R1 ? std::asin (groupTolerance[0] / (2.0 * R1)) : pi;
                // The angle from the arc's end to the line of centres, which the used part of the
                // arc must not cross.
                const double d = std::fabs (NormalizeAngle (phi - E1));
                if (d < omega)
                    omega = d;
                omega = std::min (omega, std::fabs (S1) / 2.0);
                // Stored as a plain magnitude, unlike the signed angles of the other branches; h
                // applies the direction itself. _CalcBlendingArc takes the absolute value, so both
                // forms work there.
                firstArcAngle[0] = omega;
                h = E1 - Sign (S1) * omega;
            }
            if (settings->motorBacklashType != 0)
            {
                const double q = NextQuadrantAngle (E1, -S1);
                const double b = NormalizeAngle (q - E1);
                if (std::fabs (firstArcAngle[0]) > std::fabs (b))
                    firstArcAngle[0] = b;
                if (std::fabs (firstArcAngle[0]) > std::fabs (S1) / 2.0)
                    firstArcAngle[0] = -S1 / 2.0;
            }
            double point[3] = { c1[0], c1[1], c1[2] };
            point[i1] = c1[i1] + R1 * std::cos (h);
            point[i2] = c1[i2] + R1 * std::sin (h);
            // On the inner side the arc bends towards the blend, so the chord to the point at
            // angle h describes this leg's opening better than the tangent at the corner.
            UnitFromTo (K, point, inDirection);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            inDirection[i] = -first->move.endDirection[i];
    }

    if (second->IsArc())
    {
        const double A2 = second->move.arcStartAngle, S2 = second->move.arcSweep;
        if (secondArcSide > 0)
        {
            for (int i = 0; i < 3; ++i)
                outDirection[i] = second->move.direction[i];
            // The same limits as for the first arc, but walked forwards from the start, so the
            // signs of the sweep are reversed throughout.
            const double q = NextQuadrantAngle (A2, S2);
            double limit = q;
            if (! withBacklash)
            {
                const double g = phi + turnSign * pi / 2.0;
                if (NormalizeAngle (g - q) * Sign (S2) > tol)
                    limit = g;
            }
            secondArcAngle[0] = NormalizeAngle (limit - A2);
            if (std::fabs (secondArcAngle[0]) > std::fabs (S2) / 2.0)
                secondArcAngle[0] = S2 / 2.0;
        }
        else
        {
            double h;
            if (! first->IsArc() || firstArcSide > 0)
            {
                double a;
                if (! first->IsArc())
                    a = NormalizeAngle (phi - Sign (S2) * pi / 2.0 - A2);
                else
                    a = (R1 >= R2 ? delta : pi - delta) * turnSign - NormalizeAngle (A2 - phi);
                a = NormalizeAngle (a);
                if (std::fabs (a) > std::fabs (S2) / 2.0)
                    a = S2 / 2.0;
                secondArcAngle[0] = a;
                h = A2 + a;
            }
            else
            {
                double omega = groupTolerance[0] < 2.0 * R2 ? std::asin (groupTolerance[0] / (2.0 * R2)) : pi;
                // Seen from the second arc's centre, the line of centres points back towards the
                // first, hence the half turn. Choosing the sign by phi keeps the result within one
                // turn.
                const double phiOpp = phi >= 0.0 ? phi - pi : phi + pi;
                const double d = std::fabs (NormalizeAngle (phiOpp - A2));
                if (d < omega)
                    omega = d;
                omega = std::min (omega, std::fabs (S2) / 2.0);
                secondArcAngle[0] = omega;
                h = A2 + Sign (S2) * omega;
            }
            if (settings->motorBacklashType != 0)
            {
                const double q = NextQuadrantAngle (A2, S2);
                const double b = NormalizeAngle (q - A2) / 2.0;
                if (std::fabs (secondArcAngle[0]) > std::fabs (b))
                    secondArcAngle[0] = b;
                if (std::fabs (secondArcAngle[0]) > std::fabs (S2) / 2.0)
                    secondArcAngle[0] = S2 / 2.0;
            }
            double point[3] = { c2[0], c2[1], c2[2] };
            point[i1] = c2[i1] + R2 * std::cos (h);
            point[i2] = c2[i2] + R2 * std::sin (h);
            UnitFromTo (K, point, outDirection);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            outDirection[i] = second->move.direction[i];
    }
}

/*  Radius and tangent length per group. The radius that keeps the arc's mid point
    within the tolerance of the corner follows from the opening angle alpha: the
    mid point lies R/sin(alpha/2) - R from the corner, so R = s*tol/(1 - s) with
    s = sin(alpha/2). The tangent length T = R/tan(alpha/2) is then capped by the
    legs, and an arc larger than needed to run at full feed is shrunk to the
    radius at which the centripetal acceleration takes the share of the axes'
    limit a that a curve may give it (v² = share·a·R, PlannerMath), so that the
    rest of the limit is left to speed up and slow down on the arc. */
void BlendCls::_CalcBlendingArc (const Data* first, const Data* second) noexcept
{
    const double inf = std::numeric_limits<double>::infinity();
    double k = 1.0;
    // The live override value takes precedence over the one in the settings, and neither is used
    // unless the host reports the override as enabled.
    if (host != nullptr && host->IsOverrideSpeedEnabled())
        k = live != nullptr ? live->feedOverride : settings->speedFeedOverride;
    // The slower of the two feeds sets the speed through the corner.
    double v = k * std::min (first->move.feed, second->move.feed);
    if (settings->motionMaxSpeed > tol)
        v = std::min (v, settings->motionMaxSpeed);

    for (int g = 0; g < 3; ++g)
    {
        if (blendGroup[g] == 0)
            continue;

        // The opening angle between the legs: pi for a straight passage, near zero for a reversal.
        // At a right angle with a tolerance of 0.1, s is 0.7071, R = 0.0707/0.2929 = 0.2414 and T
        // is the same; the mid point then lies 0.3414 - 0.2414 = 0.1 from the corner.
        const double alpha = SafeAcos (Dot3 (inDirection + 3 * g, outDirection + 3 * g));
        const bool arcGroup = g == 0;

        // The shares keep a line from being used up by the blends at its two ends. If the corners
        // are handled in travel order, a line of 10 gives at most 5 as the second record, then at
        // most 0.75 of the remaining 5 as the first, and 1.25 is left.
        double L1 = 0.75 * first->move.groupLength[g];
        double L2 = 0.5 * second->move.groupLength[g];
        // An arc's usable leg is the chord over the angle found in arcDirVectors, not its length
        // along the curve.
        if (arcGroup && first->IsArc())
            L1 = 2.0 * first->move.arcRadius * std::sin (std::fabs (firstArcAngle[0]) / 2.0);
        if (arcGroup && second->IsArc())
            L2 = 2.0 * second->move.arcRadius * std::sin (std::fabs (secondArcAngle[0]) / 2.0);

        const double s = std::sin (alpha / 2.0);
        double R = 1.0 - s > 1e-15 ? s * groupTolerance[g] / (1.0 - s) : inf;
        // A blend circle inside an arc gets at most half of the arc's radius, so the distance
        // between the two centres stays positive. The steps below only make R smaller, so this
        // continues to hold.
        if (arcGroup && firstArcSide == -1)
            R = std::min (R, first->move.arcRadius / 2.0);
        if (arcGroup && secondArcSide == -1)
            R = std::min (R, second->move.arcRadius / 2.0);

        const double ta = std::tan (alpha / 2.0);
        double T = ta > 0.0 ? R / ta : inf;
        // When a leg is too short, T is set to it and R follows from the same opening angle, so
        // the circle still touches both legs. The second leg is then tested against the already
        // reduced T.
        if (L1 < T)
        {
            T = L1;
            R = L1 * ta;
        }
        if (L2 < T)
        {
            T = L2;
            R = L2 * ta;
        }

        // The acceleration limit of the axes that move on either side of the corner.
        double acc = settings->motionMaxAcceleration > tol ? settings->motionMaxAcceleration : inf;
        double dec = MotionDecel (*settings) > tol ? MotionDecel (*settings) : inf;
        for (int i = 0; i < 3; ++i)
        {
            const int axis = 3 * g + i;
            // An axis counts if it moves on either side of the corner, because the blend turns one
            // direction into the other.
            const bool moves = std::fabs (first->move.endDirection[axis]) > tol || std::fabs (second->move.direction[axis]) > tol;
            if (! moves)
                continue;
            if (settings->motorMaxAcceleration[axis] > tol)
                acc = std::min (acc, settings->motorMaxAcceleration[axis]);
            if (MotorDecel (*settings, axis) > tol)
                dec = std::min (dec, MotorDecel (*settings, axis));
        }
        // The centripetal part speeds each axis up and slows it down in turn.
        const double limit = std::min (acc, dec);
        // With no limit configured, a becomes 0 and the shrinking below is skipped, leaving the
        // radius given by tolerance and legs.
        const double a = limit == inf ? 0.0 : curveNormalShare * limit;
        // True while the curve needs less than the allowed centripetal share. With v = 10, a = 200
        // and R = 2 the need is 50, so R shrinks to 100/200 = 0.5. A tighter curve is left as it
        // is, since enlarging it would break the tolerance or the legs.
        if (v > tol && a > tol && R > 0.0 && v * v / R < a)
        {
            R = v * v / a;
            T = ta > 0.0 ? R / ta : T;
        }

        blendRadius[g] = R;
        tangentLength[g] = T;
        // Catches what the geometry cannot use: a full reversal ends here with R = 0, and a radius
        // or length that stayed infinite is refused. The negated comparison also rejects a radius
        // that is not a number.
        if (! (R > tol) || ! std::isfinite (R) || ! std::isfinite (T))
            blendGroup[g] = 0;
    }
}

//==============================================================================
void BlendCls::_StartBlend (Data* first, Data* second) noexcept
{
    // The arcs' radii from their geometry, so that the circle tests below see the
    // radius the arcs are run on.
    if (first->IsArc())
        first->move.arcRadius = PointDistance (first->move.end.values, first->move.arcCenter);
    // Measured from the first record's end, which is the corner and therefore the start of the
    // second arc. This must happen before writeBlend moves that end.
    if (second->IsArc())
        second->move.arcRadius = PointDistance (first->move.end.values, second->move.arcCenter);

    hasBacklash = AnyBacklash (*settings) ? 1 : 0;

    // The order matters: the directions depend on the arc sides and on hasBacklash, and the radius
    // depends on both the directions and the arc angles.
    _DetermineType (first, second);
    _GetDirVectors (first, second);
    _CalcBlendingArc (first, second);

    const bool lines = ! first->IsArc() && ! second->IsArc();
    if (blendGroup[0] != 0 && first->IsArc() && second->IsArc())
    {
        // The blend centre must form a triangle with the two arc centres. A cosine beyond 1 means
        // that the circles of radius r1 and r2 do not meet; SafeAcos in blendArcArc would hide
        // that, so it is tested here.
        const double D = PointDistance (first->move.arcCenter, second->move.arcCenter);
        const double r1 = first->move.arcRadius + firstArcSide * blendRadius[0];
        const double r2 = second->move.arcRadius + secondArcSide * blendRadius[0];
        const bool exists = D > 0.0 && r1 > 0.0 && r2 > 0.0
                         && std::fabs ((D * D + r1 * r1 - r2 * r2) / (2.0 * r1 * D)) <= 1.0
                         && std::fabs ((D * D + r2 * r2 - r1 * r1) / (2.0 * r2 * D)) <= 1.0;
        if (! exists)
            blendGroup[0] = 0;
    }

    for (int g = 0; g < 3; ++g)
    {
        if (blendGroup[g] == 0)
            continue;

        double p1[3], p2[3], centre[3], mid[3];
        bool ok;
        if (g > 0 || lines)
            ok = blendLineLine (first, second, g, p1, p2, centre, mid);
        else if (first->IsArc() && second->IsArc())
            ok = blendArcArc (first, second, p1, p2, centre, mid);
        else
            ok = blendArcLine (first, second, p1, p2, centre, mid);

        // The helpers refuse before they change a length, an angle or a direction, so a refused
        // group keeps its sharp corner and the other groups carry on.
        if (! ok)
        {
            blendGroup[g] = 0;
            continue;
        }
        writeBlend (first, second, g, p1, p2, centre, mid);
    }
}

bool BlendCls::blendLineLine (Data* first, Data* second, int g, double* p1, double* p2, double* centre, double* mid) noexcept
{
    const double* K = first->move.end.values + 3 * g;
    const double* din = inDirection + 3 * g;
    const double* dout = outDirection + 3 * g;
    const double R = blendRadius[g], T = tangentLength[g];

    double u[3] = { din[0] + dout[0], din[1] + dout[1], din[2] + dout[2] };
    const double un = Norm3 (u);
    // Opposite directions cancel out when the path runs straight on, and then there is no bisector
    // on which to place the centre.
    if (! (un > tol))
        return false;
    for (int i = 0; i < 3; ++i)
        u[i] /= un;

    // The distance from the corner to the centre, from the right triangle of R and T. The mid
    // point lies on the same bisector, closer to the corner by R.
    const double h = std::sqrt (R * R + T * T);
    for (int i = 0; i < 3; ++i)
    {
        p1[i] = K[i] + T * din[i];
        p2[i] = K[i] + T * dout[i];
        centre[i] = K[i] + h * u[i];
        mid[i] = K[i] + (h - R) * u[i];
    }
    first->move.groupLength[g] -= T;
    second->move.groupLength[g] -= T;
    // The corner is gone once the blend joins both legs tangentially, so the first record no
    // longer reports an angle there.
    first->move.cornerAngle[g] = 0.0;
    return true;
}

/*  The blend circle between an arc (centre c, radius Ra) and a line through the
    corner K with direction e away from it: its centre lies at distance R from the
    line, on the turn's inner side (Q0 = K + R·p, p being e turned by 90 degrees),
    and at distance rho = Ra ± R from c; moving along the line by t gives the
    quadratic t² + b·t + c0 = 0, of which the root nearer to the corner is taken. */
bool BlendCls::blendArcLine (Data* first, Data* second, double* p1, double* p2, double* centre, double* mid) noexcept
{
    const bool arcFirst = first->IsArc();
    Data* arc = arcFirst ? first : second;
    Data* line = arcFirst ? second : first;
    const PlaneAxes ax = planeOf (arc);
    const double* K = first->move.end.values;
    const double* c = arc->move.arcCenter;
    const double Ra = arc->move.arcRadius;
    const double R = blendRadius[0];
    const double sigma = arcFirst ? firstArcSide : secondArcSide;
    const double rho = Ra + sigma * R;

    double e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = arcFirst ? line->move.direction[i] : -line->move.endDirection[i];

    double p[3] = { 0.0, 0.0, 0.0 };
    // A quarter turn of e within the arc's plane. It has unit length only if e lies in that plane.
    p[ax.first] = -turnSign * e[ax.second];
    p[ax.second] = turnSign * e[ax.first];

    double q0[3], q0c[3];
    for (int i = 0; i < 3; ++i)
    {
        q0[i] = K[i] + R * p[i];
        q0c[i] = q0[i] - c[i];
    }
    const double b = 2.0 * Dot3 (q0c, e);
    const double c0 = Dot3 (q0c, q0c) - rho * rho;
    const double disc = b * b - 4.0 * c0;
    // A negative discriminant means that no circle of radius R touches both the line and the arc
    // on the chosen sides.
    if (disc < 0.0 || rho <= 0.0)
        return false;

    const double ta = (-b + std::sqrt (disc)) / 2.0;
    const double tb = (-b - std::sqrt (disc)) / 2.0;
    // Example: an arc of radius 10 about the origin ends at (10,0), heading +Y, and a line leaves
    // along +X; R = 2 outside gives rho = 12. Then q0c = (10,-2), b = 20, c0 = 104 - 144 = -40 and
    // the roots are 1.83 and -21.83. With t = 1.83 the centre is (11.83,-2), at distance 12 from
    // the origin.
    const double t = std::fabs (ta) < std::fabs (tb) ? ta : tb;
    // The touch point must lie ahead on the line and within its remaining length; otherwise the
    // corner stays sharp.
    if (! (t > 0.0) || t > line->move.groupLength[0])
        return false;

    double w[3], linePoint[3], arcPoint[3];
    for (int i = 0; i < 3; ++i)
    {
        centre[i] = q0[i] + t * e[i];
        linePoint[i] = K[i] + t * e[i];
    }
    for (int i = 0; i < 3; ++i)
    {
        w[i] = (centre[i] - c[i]) / rho;
        arcPoint[i] = c[i] + Ra * w[i];
    }

    double kc[3] = { K[0] - centre[0], K[1] - centre[1], K[2] - centre[2] };
    const double kn = Norm3 (kc);
    for (int i = 0; i < 3; ++i)
        mid[i] = centre[i] + (kn > 0.0 ? R * kc[i] / kn : 0.0);

    line->move.groupLength[0] -= t;
    // When the arc comes first, cutFirstArc clears the corner angle instead.
    if (! arcFirst)
        first->move.cornerAngle[0] = 0.0;

    if (arcFirst)
    {
        cutFirstArc (first, w);
        std::memcpy (p1, arcPoint, sizeof (arcPoint));
        std::memcpy (p2, linePoint, sizeof (linePoint));
    }
    else
    {
        cutSecondArc (second, w);
        std::memcpy (p1, linePoint, sizeof (linePoint));
        std::memcpy (p2, arcPoint, sizeof (arcPoint));
    }
    return true;
}

/*  The blend circle between two arcs: its centre C lies at r1 = R1 ± R from c1 and
    r2 = R2 ± R from c2, found with the law of cosines in the triangle c1, c2, C. */
bool BlendCls::blendArcArc (Data* first, Data* second, double* p1, double* p2, double* centre, double* mid) noexcept
{
    const PlaneAxes ax = planeOf (first);
    const double* c1 = first->move.arcCenter;
    const double* c2 = second->move.arcCenter;
    const double* K = first->move.end.values;
    const double R = blendRadius[0];
    const double R1 = first->move.arcRadius, R2 = second->move.arcRadius;
    const double r1 = R1 + firstArcSide * R, r2 = R2 + secondArcSide * R;
    const double D = PointDistance (c1, c2);
    if (! (D > 0.0) || ! (r1 > 0.0) || ! (r2 > 0.0))
        return false;

    double u[3] = { (c2[0] - c1[0]) / D, (c2[1] - c1[1]) / D, (c2[2] - c1[2]) / D };
    u[ax.normal] = 0.0;

    double th1 = SafeAcos ((r1 * r1 + D * D - r2 * r2) / (2.0 * r1 * D));
    double th2 = SafeAcos ((D * D + r2 * r2 - r1 * r1) / (2.0 * r2 * D));
    // Clamped or rounded cosines can make the two angles fill or exceed a half turn. The excess
    // over pi of all three triangle angles is taken from these two in equal parts, which closes
    // the triangle again.
    if (th1 + th2 >= pi)
    {
        const double th3 = SafeAcos ((r1 * r1 + r2 * r2 - D * D) / (2.0 * r1 * r2));
        const double lower = (th1 + th2 + th3 - pi) / 2.0;
        th1 -= lower;
        th2 -= lower;
    }

    double w1[3] = { u[0], u[1], u[2] };
    double w2[3] = { -u[0], -u[1], -u[2] };
    // Both vectors start on the line of centres and turn towards the corner's side, in opposite
    // senses, until they point at C. With centres (0,0) and (12,0), radii 10, corner (6,8) and R =
    // 2 outside, the triangle is equilateral: th1 = 60 degrees, C = (6,10.39) and p1 = (5,8.66).
    TurnInPlane (w1, turnSign * th1, ax.first, ax.second);
    TurnInPlane (w2, -turnSign * th2, ax.first, ax.second);

    for (int i = 0; i < 3; ++i)
    {
        centre[i] = c1[i] + r1 * w1[i];
        p1[i] = c1[i] + R1 * w1[i];
        p2[i] = c2[i] + R2 * w2[i];
    }
    // The blend is kept flat at the height of the corner along the plane's normal.
    centre[ax.normal] = K[ax.normal];
    p1[ax.normal] = K[ax.normal];
    p2[ax.normal] = K[ax.normal];

    double kc[3] = { K[0] - centre[0], K[1] - centre[1], K[2] - centre[2] };
    const double kn = Norm3 (kc);
    for (int i = 0; i < 3; ++i)
        mid[i] = centre[i] + (kn > 0.0 ? R * kc[i] / kn : 0.0);

    cutSecondArc (second, w2);
    cutFirstArc (first, w1);
    return true;
}

void BlendCls::cutSecondArc (Data* second, const double* towardsCentre) noexcept
{
    const PlaneAxes ax = planeOf (second);
    const double a = AngleIn (towardsCentre, ax.first, ax.second);
    // The signed turn from the old start to the touch point. A start of 0 and a sweep of 90
    // degrees with the touch point at 10 leave a sweep of 80. The direction turns by the same
    // amount, so it stays tangent at the new start.
    const double d = NormalizeAngle (a - second->move.arcStartAngle);
    second->move.arcStartAngle = a;
    second->move.arcSweep -= d;
    second->move.groupLength[0] = std::fabs (second->move.arcSweep) * second->move.arcRadius;
    TurnInPlane (second->move.direction.values, d, ax.first, ax.second);
    second->move.direction[ax.normal] = 0.0;
}

void BlendCls::cutFirstArc (Data* first, const double* towardsCentre) noexcept
{
    const PlaneAxes ax = planeOf (first);
    const double a = AngleIn (towardsCentre, ax.first, ax.second);
    const double d = NormalizeAngle (a - first->move.arcEndAngle);
    first->move.arcEndAngle = a;
    // The touch point lies before the old end, so d runs against the sweep and adding it shortens
    // the arc: an end at 90 degrees moved to 80 gives d = -10.
    first->move.arcSweep += d;
    first->move.cornerAngle[0] = 0.0;
    first->move.groupLength[0] = std::fabs (first->move.arcSweep) * first->move.arcRadius;
    TurnInPlane (first->move.endDirection.values, d, ax.first, ax.second);
    first->move.endDirection[ax.normal] = 0.0;
}

void BlendCls::writeBlend (Data* first, Data* second, int g,
                           const double* p1, const double* p2, const double* centre, const double* mid) noexcept
{
    double n[3];
    // Runs after the arcs have been cut, so the directions are those at the touch points and no
    // longer those at the corner.
    PlaneNormalOf (first->move.endDirection.values + 3 * g, second->move.direction.values + 3 * g, n);
    double frame[3][3];
    BuildFrame (n, frame);

    const double R = blendRadius[g];
    auto& f = first->move;
    auto& s = second->move;
    for (int i = 0; i < 3; ++i)
    {
        // Overwrites the corner with the first touch point. The helpers read the corner from this
        // very field, so this group's geometry must be finished before this step.
        f.end[3 * g + i] = p1[i];
        f.exitEnd[3 * g + i] = mid[i];
        f.exitCenter[3 * g + i] = centre[i];
        f.exitNormal[3 * g + i] = n[i];
        s.entryEnd[3 * g + i] = p2[i];
        s.entryCenter[3 * g + i] = centre[i];
        s.entryNormal[3 * g + i] = n[i];
    }

    f.exitRadius[g] = R;
    f.exitStartAngle[g] = FrameAngle (frame, p1, centre);
    f.exitEndAngle[g] = FrameAngle (frame, mid, centre);
    // The blend is divided at its mid point, so each half turns through less than a quarter turn
    // and the normalised difference is the true sweep. In the right-angle example with R = 0.2414,
    // each half sweeps 45 degrees and is 0.1896 long.
    f.exitSweep[g] = NormalizeAngle (f.exitEndAngle[g] - f.exitStartAngle[g]);
    f.exitLength[g] = std::fabs (f.exitSweep[g]) * R;

    s.entryRadius[g] = R;
    // The entry begins at the angle where the first record's exit ends, in the same frame, so the
    // two halves join without a gap.
    s.entryStartAngle[g] = FrameAngle (frame, mid, centre);
    s.entryEndAngle[g] = FrameAngle (frame, p2, centre);
    s.entrySweep[g] = NormalizeAngle (s.entryEndAngle[g] - s.entryStartAngle[g]);
    s.entryLength[g] = std::fabs (s.entrySweep[g]) * R;
}
