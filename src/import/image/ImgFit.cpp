/*
 * Cuts pixel outlines at their corners into curves and turns each curve into straight and cubic
 * Bezier pieces. SplitAtCorners builds rings of linked curves whose neighbours share a corner
 * point, and FitCurves takes those lists and changes them in place. Each list passes through knee
 * removal, an optional width lookup, smoothing and fitting, in that order, because the first two
 * need whole pixel positions and smoothing moves points off them. DistanceMap supplies the widths
 * and has to be computed beforehand; from then on the width travels as the z of the points. A fit
 * that is too coarse is cut at its worst point and both halves are fitted again.
 */
#include "import/image/ImgFit.h"

#include "import/writer/ImportNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ImgMath
{
//==============================================================================
// Stroke widths.

int DistanceMap::Compute (const ImageCls& picture)
{
    // An invalid picture leaves an earlier map and its size as they were.
    if (! picture.IsValid())
        return 0;
    width = picture.GetWidth();
    height = picture.GetHeight();
    weight.assign ((size_t) width * (size_t) height, 0.0);
    distance.assign ((size_t) width * (size_t) height, 0.0);
    // Gray 255 is the background, so distances are measured from white pixels and, through the
    // seeding, from the picture's edge.
    Transform (picture, 255, true);
    return 1;
}

void DistanceMap::Transform (const ImageCls& picture, int background, bool borderSeeding)
{
    // Row-major index, multiplied as size_t so that large pictures do not overflow an int.
    auto at = [this] (int x, int y) { return (size_t) y * (size_t) width + (size_t) x; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t r = 0, g = 0, b = 0;
            picture.GetPixel (x, y, r, g, b);
            const int gray = picture.GetChannels() == 3 ? GrayRounded (r, g, b) : r;
            const double e = gray * 0.0039215686;
            // 1e10 means not reached yet; the passes below can only lower it.
            distance[at (x, y)] = gray == background ? 0.0 : 1e10;
            // The cost of a step through this pixel: black gives 1, gray 128 about 0.75 and white
            // nearly 0, so antialiased edge pixels add only part of a step.
            weight[at (x, y)] = std::fma (-e, e, 1.0);
        }
    // Treats the outside of the picture as background one step away. The forward pass skips the
    // first row and column and the backward pass the last ones, so the border needs starting
    // values of its own.
    if (borderSeeding)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                    distance[at (x, y)] = std::min (distance[at (x, y)], weight[at (x, y)]);
    const double s = 1.4142135623730951;
    // Forward pass: each pixel takes the cheapest path through its left and upper neighbours,
    // which this scan order has already settled. Starting at 1 keeps x - 1 and y - 1 inside.
    for (int y = 1; y < height; ++y)
        for (int x = 1; x < width; ++x)
        {
            double& d = distance[at (x, y)];
            if (d == 0.0)
                continue;
            const double w = weight[at (x, y)];
            d = std::min (d, distance[at (x - 1, y - 1)] + s * w);
            d = std::min (d, distance[at (x, y - 1)] + w);
            d = std::min (d, distance[at (x - 1, y)] + w);
            if (x < width - 1)
                d = std::min (d, distance[at (x + 1, y - 1)] + s * w);
        }
    // Backward pass, bringing in paths from the right and from below. A vertical black stripe
    // three pixels wide, away from the border, reads 1, 2, 1.41 after the forward pass and 1, 2, 1
    // after this one.
    for (int y = height - 2; y >= 0; --y)
        for (int x = width - 2; x >= 0; --x)
        {
            double& d = distance[at (x, y)];
            const double w = weight[at (x, y)];
            d = std::min (d, distance[at (x + 1, y + 1)] + s * w);
            d = std::min (d, distance[at (x, y + 1)] + w);
            d = std::min (d, distance[at (x + 1, y)] + w);
            if (x > 0)
                d = std::min (d, distance[at (x - 1, y + 1)] + s * w);
        }
}

//==============================================================================
// Spline pieces.

VECTOR SplineItem::Evaluate (double t) const noexcept
{
    // Works on a copy because the blending below overwrites the points.
    VECTOR p[4] = { control[0], control[1], control[2], control[3] };
    const int n = degree == 3 ? 3 : 1;
    // A line uses only p[0] and p[1], so the end point has to move into p[1]; the inner control
    // points are ignored but stay stored.
    if (n == 1)
        p[1] = control[3];
    // De Casteljau's scheme: each level blends neighbouring points and leaves one fewer, so a
    // cubic takes 3, 2 and then 1 blends until p[0] is the curve point.
    for (int level = n; level > 0; --level)
        for (int i = 0; i < level; ++i)
            p[i] = p[i] * (1.0 - t) + p[i + 1] * t;
    return p[0];
}

// Appends to out, start and end point included, so two pieces that meet give their joint twice.
int SplineItem::ToVectors (std::vector<VECTOR>& out, double spacing) const
{
    if (degree == 1)
    {
        out.push_back (control[0]);
        out.push_back (control[3]);
        return 1;
    }
    // The control polygon is at least as long as the curve, which makes it a cheap upper estimate.
    // Only x and y count, since z holds a width.
    const double length = control[0].DistanceXY (control[1]) + control[1].DistanceXY (control[2]) + control[2].DistanceXY (control[3]);
    // A polygon of length 100 gives 20 steps at spacing 5, and 10 steps (the square root) when the
    // spacing is below 1e-6.
    const double steps = std::round (spacing >= 1e-6 ? length / spacing : std::sqrt (length));
    // A cubic piece of the tracer spans at most the picture; the cap keeps a
    // piece with absurd control points from asking for billions of points.
    int n = 0;
    // std::min returns its first argument when that is NaN, so a NaN reaches ToInt instead of
    // turning into 100000. Keep the argument order.
    if (! ImportNumber::ToInt (std::min (steps, 100000.0), 0, 100000, n))
        n = 0;   // control points that are no numbers: the piece is left out
    // With n at 0, as for a piece shorter than half the spacing, only the end point is appended.
    if (n > 0)
    {
        const double s = 1.0 / n;
        for (int k = 0; k < n; ++k)
        {
            const double t = k * s;
            const double u = 1.0 - t;
            // The same cubic as in Evaluate, written out with its Bernstein weights; t stops at (n
            // - 1) / n and the exact end point follows after the loop.
            out.push_back (control[0] * (u * u * u) + control[1] * (3.0 * t * u * u) + control[2] * (3.0 * t * t * u) + control[3] * (t * t * t));
            // Replaces the blended z, so within a cubic piece only the end point appended last
            // keeps the z of its control point.
            out.back().z = std::numeric_limits<double>::quiet_NaN();
        }
    }
    out.push_back (control[3]);
    return 1;
}

//==============================================================================
// Corner splitting.

double FitCls::cornerAngle (const OutlineCls& o, int p, int s, bool& error) const
{
    // Adds up the vectors from p to its s predecessors and to its s successors and measures the
    // angle between the two sums. A straight run gives 180 degrees and a square corner 90, so
    // smaller means sharper.
    const int n = o.GetCount();
    VECTOR in (0.0, 0.0, 0.0), out (0.0, 0.0, 0.0);
    const PointCls& c = o.Get (p);
    for (int k = 1; k <= s; ++k)
    {
        // The remainder of a negative number is negative in C++, hence the added n: p = 1, k = 3,
        // n = 10 gives -2, then 8.
        const PointCls& a = o.Get (((p - k) % n + n) % n);
        const PointCls& b = o.Get ((p + k) % n);
        in += VECTOR ((double) (a.x - c.x), (double) (a.y - c.y), 0.0);
        out += VECTOR ((double) (b.x - c.x), (double) (b.y - c.y), 0.0);
    }
    bool outOfRange = false;
    const double angle = in.Angle (out, outOfRange) * 180.0 / 3.141592653589793;
    error = outOfRange;
    return angle;
}

// Looks for points with an angle of at most cornerThreshold and keeps the sharpest one of each
// neighbourhood. Points at or below cornerAlwaysThreshold are kept regardless of their neighbours.
// After an angle fault the corners found so far are returned as they are, without the tidying at
// the end.
std::vector<int> FitCls::FindCorners (const OutlineCls& o, bool& error) const
{
    error = false;
    std::vector<int> corners;
    const int n = o.GetCount();
    int s = cornerSurround;
    // Short outlines get a smaller neighbourhood so that the two sides do not overlap. With
    // cornerSurround 4, 10 points give s = 3, 7 points give 2, and fewer than 7 points have no
    // corners.
    if (n <= 2 * cornerSurround + 2)
    {
        s = (n - 3) / 2;
        if (s < 2)
            return corners;
    }
    int first = 0, last = n - 1;
    if (o.open)
    {
        if (2 * s >= n - 1)
            return corners;
        // The start of an open outline is entered without a test, so the first curve begins there.
        // Candidates p are taken at least s points from either end, where both sides have enough
        // neighbours.
        corners.push_back (0);
        first = s;
        last = n - 1 - s;
    }

    // Every neighbourhood search moves p past its own end, so the scan is
    // bounded by the point count.
    for (int p = first; p <= last;)
    {
        bool fault = false;
        const double ap = cornerAngle (o, p, s, fault);
        if (fault)
        {
            error = true;
            return corners;
        }
        // Written as a negation so that an angle that is NaN also counts as no corner.
        if (! (ap <= cornerThreshold))
        {
            ++p;
            continue;
        }
        double best = ap, aq = ap;
        int bestIndex = p, q = p;
        std::vector<int> equal;
        // Searches ahead for a sharper point. With s = 4 and angles of 95 at point 10, 80 at 11
        // and larger ones up to 14, point 11 becomes the corner and the scan goes on at 15.
        for (int i = p + 1;; ++i)
        {
            // Judges the point measured in the previous round, p itself in the first. It has to
            // stand before the exit test, or the last point of the window would be lost.
            if (aq <= cornerAlwaysThreshold && q >= p)
                corners.push_back (q);
            // The window is counted from the best point, so each sharper point found extends the
            // search.
            if (i >= bestIndex + s || i >= n)
                break;
            q = i % n;
            aq = cornerAngle (o, q, s, fault);
            if (fault)
            {
                error = true;
                return corners;
            }
            // Ties within a millionth of a degree are collected and become corners along with the
            // best point.
            if (aq == best || std::fabs (aq - best) < 1e-6)
                equal.push_back (q);
            else if (aq < best)
            {
                best = aq;
                bestIndex = q;
                i = q;
                // The collected ties matched the former best angle and no longer count.
                equal.clear();
            }
        }
        // A best point at or below cornerAlwaysThreshold was already added inside the loop, so
        // only a milder one is added here.
        if (bestIndex >= p && best > cornerAlwaysThreshold)
        {
            corners.push_back (bestIndex);
            corners.insert (corners.end(), equal.begin(), equal.end());
        }
        if (q < p)
            break;
        // Continues behind the searched window. Since q is at least p, the scan advances on every
        // round.
        p = q + 1;
    }

    if (corners.empty())
        return corners;
    // std::unique removes only neighbouring duplicates, so the positions must be in order first.
    std::sort (corners.begin(), corners.end());
    // A position entered twice would give a curve of one point, which no
    // fitting can use: duplicates are dropped before tidying.
    corners.erase (std::unique (corners.begin(), corners.end()), corners.end());
    if (corners.size() == 1)
        return corners;
    const int limit = o.open ? n - 2 : n - 1;
    std::vector<int> kept;
    if (removeAdjacentCorners)
    {
        size_t i = 0;
        while (i + 1 < corners.size())
        {
            kept.push_back (corners[i]);
            // Of two corners on adjacent points the second is skipped: 4, 5, 9 becomes 4, 9.
            i += (corners[i + 1] == corners[i] || corners[i + 1] == corners[i] + 1) ? 2 : 1;
        }
    }
    else
        kept.assign (corners.begin(), corners.end() - 1);
    // The last corner is dropped when it directly follows the last kept one, so 5, 12, 13 becomes
    // 5, 12. It stays if it sits at the limit and the first corner is 0: in a closed outline of 20
    // points, 0, 18, 19 is kept whole.
    const int lastCorner = corners.back();
    if (kept.empty() || lastCorner != kept.back() + 1 || (lastCorner == limit && corners.front() == 0))
        kept.push_back (lastCorner);
    return kept;
}

bool FitCls::SplitAtCorners (const OutlineListCls& outlines, CurveLists& output) const
{
    bool ok = true;
    for (int index = 0; index < outlines.GetCount(); ++index)
    {
        // Index 0 passes the test too, so a stop asked for beforehand ends the work before the
        // first outline. Lists already appended stay in output.
        if (shouldStop && index % stopCheckOutlines == 0 && shouldStop())
            return false;
        const OutlineCls& o = *outlines.Get (index);
        bool error = false;
        const std::vector<int> corners = FindCorners (o, error);
        // A fault is only remembered; the outline is still split at the corners found before it.
        ok = ok && ! error;
        auto list = std::make_unique<CurveListCls>();
        list->clockwise = o.clockwise;
        list->open = o.open;
        const int n = o.GetCount();
        auto addPoints = [&o] (CurveCls& c, int from, int to)
        {
            for (int k = from; k <= to; ++k)
                c.Add (std::make_unique<CurvePtCls> (&o.Get (k)));
        };
        if (corners.empty())
        {
            // Without corners the whole outline is one curve linked to itself. A closed one is
            // marked cyclic, which lets smoothing and tangents reach across the seam.
            CurveCls* c = list->Add (std::make_unique<CurveCls>());
            addPoints (*c, 0, n - 1);
            c->cyclic = ! o.open;
            c->next = c->previous = c;
        }
        else
        {
            for (size_t j = 0; j < corners.size(); ++j)
            {
                CurveCls* c = list->Add (std::make_unique<CurveCls>());
                // Both ends are included, so neighbouring curves share their corner point. A
                // closed outline of 12 points with corners 3 and 9 gives 3 to 9, and 9 to 11
                // followed by 0 to 3.
                if (j + 1 < corners.size())
                    addPoints (*c, corners[j], corners[j + 1]);
                else
                {
                    addPoints (*c, corners[j], n - 1);
                    if (! o.open)
                        addPoints (*c, 0, corners[0]);
                }
            }
            const int count = list->GetCount();
            // Links the curves into a ring, for open outlines too. The links are plain pointers to
            // curves the list owns, so they hold only while the list keeps those curves.
            for (int j = 0; j < count; ++j)
            {
                list->Get (j)->next = list->Get ((j + 1) % count);
                list->Get (j)->previous = list->Get ((j + count - 1) % count);
            }
        }
        output.push_back (std::move (list));
    }
    return ok;
}

//==============================================================================
// Fitting.

void FitCls::RemoveKneePoints (CurveCls& curve, bool clockwise) const
{
    // Removes the corner pixel of single-pixel stair steps so that the curve runs diagonally
    // there. Coordinates are compared with exactly 1 and -1, which works only before smoothing.
    const int count = curve.GetCount();
    if (count < 2)
        return;
    // A curve that is not cyclic keeps its first and last point, because its neighbours meet it
    // there.
    const int offset = curve.cyclic ? 0 : 1;
    std::vector<std::unique_ptr<CurvePtCls>> kept;
    if (offset == 1)
        kept.push_back (std::make_unique<CurvePtCls> (curve.Get (0)->coord));
    VECTOR previous = curve.cyclic ? curve.Get (count - 1)->coord : curve.Get (0)->coord;
    // True for a step along exactly one axis; diagonal steps never form a knee.
    auto axial = [] (const VECTOR& v) { return (v.x != 0.0) != (v.y != 0.0); };
    for (int i = offset; i <= count - 1 - offset; ++i)
    {
        const VECTOR& here = curve.Get (i)->coord;
        const VECTOR& next = curve.Get ((i + 1) % count)->coord;
        const VECTOR p = previous - here, q = next - here;
        bool knee = false;
        if (axial (p) && axial (q))
        {
            // The direction of the outline decides which turns are knees. For the points (0,0),
            // (1,0), (1,1), p is (-1,0) and q is (0,1): the middle point goes when clockwise and
            // stays otherwise.
            if (clockwise)
                knee = (p.x == -1 && q.y == 1) || (p.y == 1 && q.x == 1) || (p.x == 1 && q.y == -1) || (p.y == -1 && q.x == -1);
            else
                knee = (p.y == 1 && q.x == -1) || (p.x == 1 && q.y == 1) || (p.y == -1 && q.x == 1) || (p.x == -1 && q.y == -1);
        }
        if (! knee)
        {
            kept.push_back (std::make_unique<CurvePtCls> (here));
            // Moves on only past kept points. After a removal the next step is therefore diagonal,
            // so two points in a row are not removed.
            previous = here;
        }
    }
    if (offset == 1)
        kept.push_back (std::make_unique<CurvePtCls> (curve.Get (count - 1)->coord));
    curve.points = std::move (kept);
}

void FitCls::SmoothCurve (CurveCls& curve) const
{
    if (curve.GetCount() < 5)
        return;
    const double m = std::numeric_limits<double>::max();
    // Starts far from real coordinates so that the first new point passes the closeness test.
    VECTOR lastNew (m, m, m);
    const int offset = curve.cyclic ? 0 : 1;
    for (int pass = 0; pass < filterIterations; ++pass)
    {
        const int count = curve.GetCount();
        auto at = [&curve] (int i) -> const VECTOR& { return curve.Get (i)->coord; };
        // New points are collected apart so that each pass reads only the old positions.
        std::vector<std::unique_ptr<CurvePtCls>> fresh;
        if (offset == 1)
            fresh.push_back (std::make_unique<CurvePtCls> (at (0)));
        bool stopped = false;
        for (int i = offset; i <= count - 1 - offset; ++i)
        {
            const int prev = (i - 1 + count) % count, next = (i + 1) % count;
            VECTOR in = at (prev) - at (i);
            VECTOR out = at (next) - at (i);
            // The second neighbour joins in only where it exists; a cyclic curve wraps round
            // instead.
            if (curve.cyclic || i - 2 >= 0)
                in += at ((i - 2 + count) % count) - at (i);
            if (curve.cyclic || i + 2 < count)
                out += at ((i + 2) % count) - at (i);
            // Moves the point by a sixth of the summed offsets to its neighbours. Evenly spaced
            // points on a line stay put, while a spike of height 1 between flat neighbours sinks
            // to about 0.33. The width in z is smoothed the same way.
            const VECTOR point = at (i) + (in + out) / 6.0;
            // Points that crowd together within 0.3 in x, y and z end the pass. Its new points are
            // discarded and the curve keeps those of the last complete pass.
            if (std::fabs (point.x - lastNew.x) < 0.3 && std::fabs (point.y - lastNew.y) < 0.3 && std::fabs (point.z - lastNew.z) < 0.3)
            {
                stopped = true;
                break;
            }
            fresh.push_back (std::make_unique<CurvePtCls> (point));
            lastNew = point;
        }
        if (stopped)
            continue;
        if (offset == 1)
            fresh.push_back (std::make_unique<CurvePtCls> (at (count - 1)));
        curve.points = std::move (fresh);
    }
}

SplineItem FitCls::FitWithLine (const CurveCls& curve)
{
    SplineItem s;
    s.degree = 1;
    // Doubling the end points makes the piece straight even when read as a cubic. The linearity of
    // 0 keeps RevertBadLines from changing it while the threshold is not negative.
    s.control[0] = s.control[1] = curve.GetFirst()->coord;
    s.control[2] = s.control[3] = curve.GetLast()->coord;
    s.linearity = 0.0;
    return s;
}

// Sums the chords between an end point and up to surround points near it, all in the direction of
// travel. The sum is not averaged; counter grows by the chords used so that the caller can average
// over two curves.
VECTOR FitCls::halfTangent (const CurveCls& curve, bool atEnd, int surround, int& counter)
{
    const int count = curve.GetCount();
    const int m = std::min (count / 2, surround);
    VECTOR sum (0.0, 0.0, 0.0);
    for (int k = 1; k <= m; ++k)
    {
        if (atEnd)
            sum += curve.Get (count - 1)->coord - curve.Get (count - 1 - k)->coord;
        else
            sum += curve.Get (k)->coord - curve.Get (0)->coord;
        ++counter;
    }
    return sum;
}

void FitCls::findTangent (CurveCls& curve, bool atEnd, bool crossCurve, int surround) const
{
    std::unique_ptr<VECTOR>& tangent = atEnd ? curve.endTangent : curve.startTangent;
    // A tangent set earlier is final. The halves of a cut curve depend on this to keep the
    // direction they share.
    if (tangent != nullptr)
        return;
    int n = 0;
    VECTOR t (0.0, 0.0, 0.0);
    // Each repetition takes fewer points; with none left the tangent stays
    // zero, which fitting refuses.
    for (int s = surround; s >= 1; --s)
    {
        t = halfTangent (curve, atEnd, s, n);
        if (crossCurve || curve.cyclic)
        {
            // The end of this curve meets the start of the next one, and its start meets the end
            // of the previous one, so the opposite end of the neighbour is measured.
            const CurveCls* other = atEnd ? curve.next : curve.previous;
            if (other != nullptr)
                t += halfTangent (*other, ! atEnd ? true : false, s, n);
        }
        if (t.x != 0.0 || t.y != 0.0)
            break;
    }
    // n counts over all repetitions, so the division affects only the length. The factors solved
    // in fitOneSpline make up for that; the direction is what matters.
    const VECTOR result = n > 0 ? t * (1.0 / n) : t;
    tangent = std::make_unique<VECTOR> (result);
    // Both ends of a cyclic curve are the same place, so they must share one tangent or a kink
    // would appear at the seam.
    if (curve.cyclic)
    {
        if (atEnd && curve.startTangent != nullptr)
            *curve.startTangent = result;
        if (! atEnd && curve.endTangent != nullptr)
            *curve.endTangent = result;
    }
}

// Gives each point its share of the travelled length as t, from 0 to 1: gaps of 3 and 1 give 0,
// 0.75 and 1. If all points coincide, t stays 0 and nothing is divided.
void FitCls::setParameters (CurveCls& curve)
{
    const int count = curve.GetCount();
    curve.Get (0)->t = 0.0;
    for (int i = 1; i < count; ++i)
        curve.Get (i)->t = curve.Get (i - 1)->t + curve.Get (i)->coord.Distance (curve.Get (i - 1)->coord);
    const double total = curve.Get (count - 1)->t;
    if (total > 0.0)
        for (int i = 1; i < count; ++i)
            curve.Get (i)->t /= total;
}

// Keeps both end points fixed and places the inner control points on the end tangents. Only the
// two distances alpha1 and alpha2 are unknown, found by least squares from a 2 by 2 system. Both
// tangents and the t values must be set before.
bool FitCls::fitOneSpline (const CurveCls& curve, SplineItem& piece)
{
    const VECTOR p0 = curve.GetFirst()->coord, p3 = curve.GetLast()->coord;
    const VECTOR t1 = *curve.startTangent, t2 = *curve.endTangent;
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (const auto& pt : curve.points)
    {
        const double t = pt->t, u = 1.0 - t;
        const VECTOR a1 = t1 * (3.0 * t * u * u);
        const VECTOR a2 = t2 * (3.0 * t * t * u);
        c11 += a1.Dot (a1);
        c12 += a1.Dot (a2);
        c22 += a2.Dot (a2);
        // What is left of the point after the share of the fixed ends, to be explained by the two
        // tangents.
        const VECTOR r = pt->coord - (p0 * (u * u * u + 3.0 * t * u * u) + p3 * (3.0 * t * t * u + t * t * t));
        x1 += r.Dot (a1);
        x2 += r.Dot (a2);
    }
    const double det = c11 * c22 - c12 * c12;
    // A tangent of zero length, or t values that are all 0, makes the determinant 0 and leaves no
    // solution.
    if (det == 0.0 || ! std::isfinite (det))
        return false;
    const double alpha1 = (x1 * c22 - x2 * c12) / det;
    // The end tangent points in the direction of travel, so alpha2 is normally negative and puts
    // control[2] before p3.
    const double alpha2 = (c11 * x2 - c12 * x1) / det;
    piece.degree = 3;
    piece.control[0] = p0;
    piece.control[1] = p0 + t1 * alpha1;
    piece.control[2] = p3 + t2 * alpha2;
    piece.control[3] = p3;
    return true;
}

int FitCls::findError (const CurveCls& curve, const SplineItem& piece, double& worst)
{
    // A tiny positive start means a curve that is met exactly at all its points gives -1, which
    // the caller takes as a fit. Among equal distances the later point wins.
    worst = 1.1754943508222875e-38;
    int worstPoint = -1;
    for (int i = 0; i < curve.GetCount(); ++i)
    {
        const double d = curve.Get (i)->coord.Distance (piece.Evaluate (curve.Get (i)->t));
        if (d >= worst)
        {
            worst = d;
            worstPoint = i;
        }
    }
    return worstPoint;
}

// Averages how far the piece strays from the chord between its ends and stores that as linearity,
// which RevertBadLines reads later.
bool FitCls::isLinearEnough (SplineItem& piece, const CurveCls& curve) const
{
    const VECTOR a = piece.control[3] - piece.control[0];
    const double q = a.Dot (a);
    double sum = 0.0;
    for (const auto& pt : curve.points)
    {
        const VECTOR s = piece.Evaluate (pt->t) - piece.control[0];
        const double w = q > 0.0 ? a.Dot (s) / q : 0.0;
        sum += (s - a * w).Length();
    }
    piece.linearity = curve.GetCount() > 1 ? sum / (curve.GetCount() - 1) : 0.0;
    // q is the squared chord length, so short chords face a stricter limit: length 1 allows 0.5,
    // and with lineThreshold 1 the full limit applies from about 1.41. A closed piece has q = 0
    // and never counts as a line.
    return piece.linearity < std::min (lineThreshold, q * 0.5);
}

bool FitCls::FitWithLeastSquares (CurveCls& whole, std::vector<SplineItem>& pieces) const
{
    // The curve is cut at its worst point until every part fits; the parts
    // wait on an explicit stack (right half below left half), so the work is
    // bounded by the point count and never by the call stack.
    struct Part
    {
        CurveCls* curve;
        std::unique_ptr<CurveCls> owned;
    };
    std::vector<Part> stack;
    stack.push_back ({ &whole, nullptr });
    while (! stack.empty())
    {
        Part part = std::move (stack.back());
        stack.pop_back();
        CurveCls& curve = *part.curve;
        // Three points or fewer become a straight piece, which also ends the cutting.
        if (curve.GetCount() < 4)
        {
            pieces.push_back (FitWithLine (curve));
            continue;
        }
        // Tangents and t values come first because fitOneSpline reads both.
        findTangent (curve, false, false, tangentSurround);
        findTangent (curve, true, false, tangentSurround);
        setParameters (curve);
        SplineItem piece;
        if (! fitOneSpline (curve, piece))
            return false;
        double worst = 0.0;
        const int w = findError (curve, piece, worst);
        // A cyclic curve is cut even when the error is small, since its first and last point
        // coincide; only an exact fit (w below 0) is taken whole.
        if (w < 0 || (worst < errorThreshold && ! curve.cyclic))
        {
            if (isLinearEnough (piece, curve))
                piece.degree = 1;
            pieces.push_back (piece);
            continue;
        }
        auto left = std::make_unique<CurveCls>();
        auto right = std::make_unique<CurveCls>();
        // Point w goes into both halves, so the pieces meet there.
        for (int i = 0; i <= w; ++i)
            left->Add (std::make_unique<CurvePtCls> (*curve.Get (i)));
        for (int i = w; i < curve.GetCount(); ++i)
            right->Add (std::make_unique<CurvePtCls> (*curve.Get (i)));
        // A cut at an end point would leave one half as long as the curve itself and the loop
        // would not end. Otherwise both halves are shorter than the curve.
        if (left->GetCount() < 2 || right->GetCount() < 2)
            return false;
        left->previous = curve.previous;
        left->next = right.get();
        right->previous = left.get();
        right->next = curve.next;
        if (curve.startTangent != nullptr)
            left->startTangent = std::make_unique<VECTOR> (*curve.startTangent);
        if (curve.endTangent != nullptr)
            right->endTangent = std::make_unique<VECTOR> (*curve.endTangent);
        // Measures across the cut, using points of both halves, which is why the links above must
        // be set first.
        findTangent (*left, true, true, tangentSurround);
        // The same direction on both sides gives a smooth joint. It must be copied now, because
        // the left half is gone by the time the right one is fitted.
        right->startTangent = std::make_unique<VECTOR> (*left->endTangent);
        CurveCls* l = left.get();
        CurveCls* r = right.get();
        stack.push_back ({ r, std::move (right) });
        stack.push_back ({ l, std::move (left) });
    }
    return true;
}

// In a curve that mixes lines and cubics, a line that strays from its chord by more than the
// threshold becomes cubic again, since it would look broken next to smooth pieces. A curve made of
// lines alone stays as it is.
void FitCls::RevertBadLines (std::vector<SplineItem>& pieces) const
{
    const bool anyCubic = std::any_of (pieces.begin(), pieces.end(), [] (const SplineItem& s) { return s.degree == 3; });
    if (! anyCubic)
        return;
    for (SplineItem& s : pieces)
        if (s.degree == 1 && s.linearity > lineReversionThreshold)
            s.degree = 3;
}

std::unique_ptr<SplineListCls> FitCls::FitCurveList (CurveListCls& list, const DistanceMap* widths) const
{
    auto result = std::make_unique<SplineListCls>();
    result->open = list.open;
    result->clockwise = list.clockwise;
    for (auto& c : list.curves)
        RemoveKneePoints (*c, list.clockwise);
    if (widths != nullptr && widths->width > 0)
        for (auto& c : list.curves)
            for (auto& pt : c->points)
            {
                const int col = (int) pt->coord.x;
                // Outline y counts upward and map rows downward: at height 10, y = 0 reads row 9.
                const int row = widths->height - (int) pt->coord.y - 1;
                if (col < 0 || col >= widths->width || row < 0 || row >= widths->height)
                    continue;
                // Takes the largest distance among the point and the neighbours looked at, because
                // an outline point lies at the edge of the stroke, where the distance is small.
                double d = widths->At (col, row);
                auto look = [&] (int x, int y)
                {
                    if (x >= 0 && x < widths->width && y >= 0 && y < widths->height)
                        d = std::max (d, widths->At (x, y));
                };
                if (row >= 1)
                    for (int dx = -1; dx <= 1; ++dx)
                        look (col + dx, row - 1);
                if (row >= 1)
                {
                    look (col - 1, row);
                    look (col + 1, row);
                }
                if (row + 1 < widths->height)
                    for (int dx = -1; dx <= 1; ++dx)
                        look (col + dx, row + 1);
                pt->coord.z = widthWeight * d;
            }
    for (auto& c : list.curves)
        SmoothCurve (*c);
    // Repeats the first point at the end so that the fit covers the seam. This has to follow
    // smoothing, which would otherwise see the same point twice. A cyclic curve is the only one in
    // its list, so checking the front is enough.
    if (! list.curves.empty() && list.curves.front()->cyclic && list.curves.front()->GetCount() > 0)
        list.curves.front()->Add (std::make_unique<CurvePtCls> (*list.curves.front()->GetFirst()));
    for (auto& c : list.curves)
    {
        // One curve that cannot be fitted drops the whole list, so no outline comes out with a
        // gap.
        if (c->GetCount() < 2)
            return nullptr;
        std::vector<SplineItem> pieces;
        if (c->GetCount() < 4)
            pieces.push_back (FitWithLine (*c));
        else if (! FitWithLeastSquares (*c, pieces))
            return nullptr;
        RevertBadLines (pieces);
        result->splines.insert (result->splines.end(), pieces.begin(), pieces.end());
    }
    return result;
}

bool FitCls::FitCurves (CurveLists& curves, const DistanceMap* widths, SplineLists& output) const
{
    // The limit is inclusive: 2500 allows 2501 lists. Lists that cannot be fitted are skipped, so
    // positions in output may not match those in curves.
    for (int i = 0; i < (int) curves.size() && i <= maxOutlineIndex; ++i)
    {
        if (shouldStop && shouldStop())
            return false;
        if (auto s = FitCurveList (*curves[(size_t) i], widths))
            output.push_back (std::move (s));
    }
    return true;
}
}
