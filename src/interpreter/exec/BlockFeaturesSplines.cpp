/*  Spline blocks: G5 (cubic) and G5.1 (quadratic) from the current position
    to the block's end, and NURBS blocks of G5.2 control points closed by G5.3.

    Every curve is built in the coordinates of the active plane (u, v, and w
    perpendicular: XY for G17, YZ for G19, ZX for G18) and cut by the spline
    library into straight and arc vertices, which become feed moves and arcs.
    The spline's vertices carry X, Y and Z only; the other six axes stay where
    they are, so a spline never jumps a rotary axis. */

#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/Vertex.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/run/GMCodeTables.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Interpreter
{

namespace
{
    using namespace FeatureWords;

    /** The words of a plane: its two axes, the axis it forbids, and the control
        offsets of G5 (first, second) and G5.1. */
    struct PlaneWords
    {
        char u, v, forbidden;
        char firstU, firstV, secondU, secondV;
        const char* name;
        const char* pair;
    };

    // The plane number is both the index here and the rotation used by ToPlane, so the order of
    // the rows matters. Any other plane gives null, which callers must check before using the
    // words.
    const PlaneWords* WordsOf (int plane)
    {
        static const PlaneWords planes[3] = {
            { 'X', 'Y', 'Z', 'I', 'J', 'P', 'Q', "XY", "X, Y" },
            { 'Y', 'Z', 'X', 'J', 'K', 'Q', 'R', "YZ", "Y, Z" },
            { 'Z', 'X', 'Y', 'K', 'I', 'R', 'P', "ZX", "Z, X" },
        };
        return plane >= 0 && plane <= 2 ? &planes[plane] : nullptr;
    }

    // Turns X, Y, Z into u, v, w. GenSplineCode undoes it by rotating with the negated plane
    // number.
    VECTOR ToPlane (const POSITION& p, int plane) { return VECTOR::RotatedXYZ (p.GetXYZ(), plane); }

    void AddControl (Corvantix::SplineCls& spline, double u, double v, double weight)
    {
        Corvantix::SplineCls::ControlPoint* p = spline.AddPoint();
        p->x = u;
        p->y = v;
        p->weight = weight;
    }

    int MissingWord (const BlockErrorSite& site, char letter)
    {
        // Report formats text with %s, so the single letter needs a terminating zero.
        const char text[2] = { letter, 0 };
        return site.Report ("ExecCode", "Spline move without %s value is not valid", text);
    }

    int ForbiddenWord (const BlockErrorSite& site, const PlaneWords& w)
    {
        const char text[2] = { w.forbidden, 0 };
        return site.Report ("ExecCode", "%s is invalid in %s plane", text, w.name);
    }
}

//==============================================================================
int BlockFeaturesCls::execSpline (FeatureHostCls& host, int code)
{
    // A G5.2 line only stores control points, so it is not counted as a command; the G5.3 that
    // makes the moves is.
    if (code != GCode::G5_2 && host.FeatureHasCmdSink())
        host.FeatureCountCommand();

    switch (code)
    {
        case GCode::G5: return execCubicOrQuadratic (host, true);
        case GCode::G5_1: return execCubicOrQuadratic (host, false);
        case GCode::G5_2: return execNurbsPoint (host);
        default: return execNurbsEnd (host);
    }
}

// Works out where the block starts and ends without moving. The G53 and the polar words are taken
// out, but X, Y and Z stay because the callers still test which of them were given.
int BlockFeaturesCls::splineStart (FeatureHostCls& host, bool& g53, POSITION& start, POSITION& end)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    g53 = block.G[groupNonModal] == GCode::G53;
    if (g53)
        block.G[groupNonModal] = -1;

    POSITION words, programEnd, machineEnd, given;
    double angle = 0.0, distance = 0.0;
    // Polar words are resolved before the units are converted, and a true result here means
    // failure.
    if (state.GetPolarWords (WordsToPosition (block, std::numeric_limits<double>::quiet_NaN()), Get (block, '^'),
                             Get (block, '@'), words, angle, distance))
        return site.Report ("ExecCode");
    double angleMM = 0.0, distanceMM = 0.0;
    const POSITION wordsMM = state.WordsToMM (words, angle, distance, angleMM, distanceMM);
    if (MoveGeometryCls::FindEndPos (state, site, g53, true, false, angleMM, distanceMM, wordsMM, programEnd,
                                     machineEnd, given) != 0)
        return site.Report ("ExecCode");

    // Both points come from the same system, machine with G53 and program without, so the curve
    // never mixes the two.
    start = g53 ? state.machinePos : state.programPos;
    end = g53 ? machineEnd : programEnd;
    Consume (host.FeatureBlock(), "@^");
    return 0;
}

// Builds the whole curve from one block and runs it at once. From 0,0 to 10,0 with I1 J2 P-1 Q2,
// the cubic control points are 0,0, then 1,2, then 9,2, then 10,0. The quadratic form has just one
// point between the ends, set by its offset from the start.
int BlockFeaturesCls::execCubicOrQuadratic (FeatureHostCls& host, bool cubic)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();
    bool g53 = false;
    POSITION start, end;
    if (splineStart (host, g53, start, end) != 0)
        return 1;

    // A null result passes through the next steps unused and is reported once the words have been
    // read.
    const PlaneWords* w = WordsOf (state.plane);
    if (w != nullptr && Has (block, w->forbidden))
        return ForbiddenWord (site, *w);

    VECTOR first, second;
    if (w != nullptr)
    {
        if (cubic)
        {
            // The second pair has no default: both of its words must be given.
            if (! Has (block, w->secondU))
                return MissingWord (site, w->secondU);
            if (! Has (block, w->secondV))
                return MissingWord (site, w->secondV);
            second = VECTOR (state.ToMM (Get (block, w->secondU)), state.ToMM (Get (block, w->secondV)), 0.0);

            // Either both words or neither: without them the tangent stored by the previous spline
            // is used, while a single one is an error that names its missing partner.
            const bool hasU = Has (block, w->firstU), hasV = Has (block, w->firstV);
            if (hasU && hasV)
                first = VECTOR (state.ToMM (Get (block, w->firstU)), state.ToMM (Get (block, w->firstV)), 0.0);
            else if (! hasU && ! hasV)
                first = VECTOR (Continuation.x, Continuation.y, 0.0);
            else
                return MissingWord (site, hasU ? w->firstV : w->firstU);
        }
        else
        {
            // G5.1 doesn't continue a tangent, so both offsets are required.
            if (! Has (block, w->firstU))
                return MissingWord (site, w->firstU);
            if (! Has (block, w->firstV))
                return MissingWord (site, w->firstV);
            first = VECTOR (state.ToMM (Get (block, w->firstU)), state.ToMM (Get (block, w->firstV)), 0.0);
        }
    }
    if (w == nullptr)
        return site.Report ("ExecCode", "Unexpected");

    const VECTOR s = ToPlane (start, state.plane);
    const VECTOR e = ToPlane (end, state.plane);
    // The Spline member is shared with the NURBS blocks, so points left over from an earlier curve
    // have to go first. The degree is one less than the number of points added below: four for
    // cubic, three for quadratic.
    Spline.Clear();
    Spline.degree = cubic ? 3 : 2;
    AddControl (Spline, s.x, s.y, 1.0);
    AddControl (Spline, s.x + first.x, s.y + first.y, 1.0);
    if (cubic)
        AddControl (Spline, e.x + second.x, e.y + second.y, 1.0);
    AddControl (Spline, e.x, e.y, 1.0);

    // The next G5 without I and J continues the tangent: its first control
    // point mirrors this one's last through the shared end point.
    Continuation = cubic ? VECTOR (-second.x, -second.y, -second.z) : VECTOR (-first.x, -first.y, -first.z);
    // GenSplineCode reads plane, G53 and height from these members and not from the block, so they
    // must be set before the call.
    SplinePlane = state.plane;
    SplineG53 = g53;
    SplineEnd = POSITION (e);

    if (GenSplineCode (host) != 0)
        return site.Report ("ExecCode");

    state.motionMode = cubic ? GCode::G5 : GCode::G5_1;
    block.G[groupMotion] = -1;
    Consume (block, cubic ? "XYZIJKPQR" : "XYZIJK");
    return 0;
}

// Collects one line of a NURBS block. Nothing moves until G5.3; the points gather in Spline, and
// the motion mode G5.2 tells the next line that the block is still open.
int BlockFeaturesCls::execNurbsPoint (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    bool g53 = false;
    POSITION start, end;
    if (splineStart (host, g53, start, end) != 0)
        return 1;

    if (state.motionMode != GCode::G5_2)
        Spline.Clear();     // the first line of a NURBS block

    const bool hasWeight = Has (block, 'P');
    const double weight = Get (block, 'P');
    const PlaneWords* w = WordsOf (state.plane);
    if (w == nullptr)
        return site.Report ("ExecCode", "Unexpected");
    if (Has (block, w->forbidden))
        return ForbiddenWord (site, *w);

    const bool hasU = Has (block, w->u), hasV = Has (block, w->v);
    // The two axes of the plane come as a pair, or not at all.
    if (hasU != hasV)
        return MissingWord (site, hasU ? w->v : w->u);
    // The limit is 0.1, so P0.05 is refused like P0. From the second line on, a usable weight and
    // both axes are needed; the first line may do without either.
    const bool usableWeight = hasWeight && weight >= 0.1;
    if (! hasU && usableWeight && Spline.GetCount() > 0)
        return site.Report ("ExecCode", "Spline move without %s value is not valid", w->pair);
    if (Spline.GetCount() > 0 && ! usableWeight)
        return site.Report ("ExecCode", "Spline move with negative or zero weight is not valid");

    // The first line adds the current position as the first control point. P without axes is the
    // weight of that point: G5.2 P2 gives the start weight 2, while in G5.2 X1 Y2 P2 the start
    // gets 1 and the new point gets 2.
    if (Spline.GetCount() == 0)
    {
        const VECTOR s = ToPlane (start, state.plane);
        AddControl (Spline, s.x, s.y, ! hasU && usableWeight ? weight : 1.0);
        SplinePlane = state.plane;
        SplineG53 = g53;
        SplineEnd = POSITION (ToPlane (end, state.plane));
        Spline.degree = 2;
    }

    // L is the order, one more than the degree: L4 gives degree 3. Smaller values are ignored, and
    // the limit just under 3 lets through a calculated L that misses 3 by a rounding error.
    if (Has (block, 'L') && Get (block, 'L') > 2.999999)
    {
        int32_t order = 0;
        // An L that can't be rounded becomes the largest possible order, so the test for enough
        // control points in execNurbsEnd fails instead of a wrong degree being used.
        if (! RoundToInt (Get (block, 'L'), order))
            order = std::numeric_limits<int32_t>::max();
        Spline.degree = order - 1;
    }

    // Plane and G53 are fixed by the first line. Points from different planes or coordinate
    // systems can't be combined in one curve.
    if (state.plane != SplinePlane)
        return site.Report ("ExecCode", "Spline move is not valid (%s)", w->name);
    if (g53 != SplineG53)
        return site.Report ("ExecCode", "Spline move is not valid (%s)", "G53");

    if (hasU)
    {
        // A point without a weight on the first line gets weight 1: a weight
        // that is not a number would spoil the whole curve.
        const VECTOR e = ToPlane (end, state.plane);
        AddControl (Spline, e.x, e.y, hasWeight ? weight : 1.0);
    }

    state.motionMode = GCode::G5_2;
    block.G[groupMotion] = -1;
    Consume (block, "XYZPL");
    return 0;
}

// Closes the block and makes the moves. A G53 on this line is only taken out; whether the curve
// uses machine coordinates was settled by the first G5.2.
int BlockFeaturesCls::execNurbsEnd (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    if (block.G[groupNonModal] == GCode::G53)
        block.G[groupNonModal] = -1;

    if (state.motionMode != GCode::G5_2)
        return site.Report ("ExecCode", "Cannot use G5.3 without G5.2 first");
    // The mode changes before the checks, so even after an error the block counts as closed and
    // the next G5.2 starts with an empty spline.
    state.motionMode = GCode::G5_3;
    // With the default degree 2 at least three points are needed, counting the start point.
    if (Spline.GetCount() < static_cast<int64_t> (Spline.degree) + 1)
        return site.Report ("ExecCode", "Spline move number of control points must be at least equal to the order");

    if (GenSplineCode (host) != 0)
        return site.Report ("ExecCode");
    Spline.Clear();
    block.G[groupMotion] = -1;
    return 0;
}

//==============================================================================
int BlockFeaturesCls::GenSplineCode (FeatureHostCls& host)
{
    // Makes the moves for the curve in Spline, for both single-block splines and NURBS. It uses
    // only the Spline members and the current state, never the words of the block.
    static const char* const tag = "GenSplineCode";
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    // The count is checked before any vertex is made, so a curve that is too long fails without
    // having moved.
    const int count = Spline.GetSegmentCount (4, 1.0, 25.0);
    if (count > maxSplineSegments || count < 0)
        return site.Report (tag, "Spline move needs more than %d segments", maxSplineSegments);

    // The curve is flat: this one w value serves all end points and centres.
    const double height = SplineEnd.Get (2);
    std::vector<Corvantix::Vertex> vertices;
    if (Spline.ToVertices (count, vertices, height) == 0)
        return 0;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Starts at 1 because the curve begins at the current position, so its first vertex needs no
    // move.
    for (std::size_t i = 1; i < vertices.size(); ++i)
    {
        const Corvantix::Vertex& v = vertices[i];

        // Back from plane coordinates; A to W not given, so they stay.
        POSITION target (nan, nan, nan, nan, nan, nan, nan, nan, nan);
        target.SetXYZ (VECTOR::RotatedXYZ (VECTOR (v.end.Get (0), v.end.Get (1), height), -SplinePlane));
        if (! SplineG53 && state.latheMode == latheDiameter)
            target[0] = target.Get (0) * 2.0;   // FindEndPos halves an X word in diameter mode

        POSITION programEnd, machineEnd, given;
        // Has to run after the move before it, as the axes that are not given are filled in from
        // the current position.
        if (MoveGeometryCls::FindEndPos (state, site, SplineG53, false, false, nan, nan, target, programEnd,
                                         machineEnd, given) != 0)
            return site.Report (tag);

        int result = 0;
        if (v.direction != 0)
        {
            // The centre takes the same way back as the end point, but its X is not doubled: it
            // goes straight to the host and not through FindEndPos.
            const VECTOR centre = VECTOR::RotatedXYZ (VECTOR (v.centre.x, v.centre.y, height), -SplinePlane);
            // Read anew for each arc, so it relies on the host having advanced the position with
            // the previous move.
            const POSITION start = SplineG53 ? state.machinePos : state.programPos;
            result = host.FeatureArc (SplineG53, SplinePlane, v.direction, start, SplineG53 ? machineEnd : programEnd,
                                      centre, programEnd, machineEnd);
        }
        else
            result = host.FeatureStraight (SplineG53, false, programEnd, machineEnd);

        if (result != 0)
            return site.Report (tag);
    }
    return 0;
}

} // namespace Interpreter
