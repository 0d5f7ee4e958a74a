/*
 * Evaluates a weighted B-spline and turns it into a list of line and arc vertices. Both
 * conversions first call BuildEvalKnots, then Evaluate at rising parameters, estimate tangents
 * from points epsilon away and join neighbouring samples by a pair of arcs, or by a line where
 * that fails. The evaluation knots are shared state: changing points, knots or degree does not
 * refresh them, so BuildEvalKnots must run again before Evaluate is called directly.
 */
#include "core/SplineCls.h"

#include "core/Biarc.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Corvantix
{
namespace
{
    // Most samples one conversion takes, so that a huge or broken control
    // polygon cannot ask for an unbounded amount of work.
    constexpr double maxSamples = 10000000.0;

    // Coincident points give the zero vector instead of a division by zero; ToVertices then fails
    // its unit test and falls back to a line.
    VECTOR UnitOrZero (const VECTOR& v) noexcept
    {
        const double l = v.Length();
        return l > 0.0 ? v / l : VECTOR (0.0, 0.0, 0.0);
    }
}

void SplineCls::Clear()
{
    points.clear();
    knots.clear();
    evalKnots.clear();
    degree = 0;
}

SplineCls::ControlPoint* SplineCls::GetPoint (int index) const noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return points[static_cast<std::size_t> (index)].get();
}

// The spline owns the point. The pointer survives later additions, since only the owning pointers
// move when the vector grows, and ends with Clear or the spline.
SplineCls::ControlPoint* SplineCls::AddPoint()
{
    points.push_back (std::make_unique<ControlPoint>());
    return points.back().get();
}

int SplineCls::GetSegmentCount (int minPerPoint, double scale, double step) const noexcept
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot (points[i]->x - points[i - 1]->x, points[i]->y - points[i - 1]->y);

    const int minimum = minPerPoint * GetCount();
    const double wanted = scale * length * 2.0 / step;
    // Written as a negated <= so that NaN lands here too and yields the minimum, while a positive
    // infinity, as from a step of 0, yields the cap. The minimum itself is not capped.
    if (! (std::fabs (wanted) <= maxSamples))
        return std::max (minimum, wanted > 0.0 ? static_cast<int> (maxSamples) : 0);
    return std::max (minimum, static_cast<int> (std::lround (wanted)));
}

bool SplineCls::BuildEvalKnots()
{
    const int n = GetCount();
    const int p = degree;
    const std::size_t count = static_cast<std::size_t> (std::max (0, n + p + 1));
    evalKnots.clear();

    // Four points of degree 3 need 8 knots; 2 2 2 2 7 7 7 7 is mapped to four zeros and four ones,
    // as the span is 4 − 3 = 1.
    if (knots.size() == count && count > 0)
    {
        const auto [lo, hi] = std::minmax_element (knots.begin(), knots.end());
        const double kmin = *lo, kmax = *hi;
        if (! (kmax > kmin))
            return false;
        const double span = static_cast<double> (n - p);
        for (const double k : knots)
            evalKnots.push_back ((k - kmin) * span / (kmax - kmin));
        // Evaluate relies on this flag to decide whether a binary search of the knots is valid.
        evalKnotsSorted = std::is_sorted (evalKnots.begin(), evalKnots.end());
        return true;
    }

    // Clamped uniform: p + 1 zeros, 1 … n − p − 1, p + 1 times n − p. With too
    // few points for the degree the tail still fills the n + p + 1 places.
    for (int j = 0; j < n + p + 1; ++j)
    {
        if (j <= p)
            evalKnots.push_back (0.0);
        else if (j >= n)
            evalKnots.push_back (static_cast<double> (n - p));
        else
            evalKnots.push_back (static_cast<double> (j - p));
    }
    evalKnotsSorted = true;
    return true;
}

bool SplineCls::Evaluate (double u, double z, VECTOR& point) const noexcept
{
    const int n = GetCount();
    const int p = degree;
    // Only the size is compared, which catches added points or a changed degree but not changed
    // knot values.
    if (n == 0 || p < 0 || evalKnots.size() != static_cast<std::size_t> (n + p + 1))
        return false;

    // N(i, p, u) vanishes outside [t[i], t[i + p + 1]]; only those i are visited.
    const auto first = std::lower_bound (evalKnots.begin(), evalKnots.end(), u);
    const auto last = std::upper_bound (evalKnots.begin(), evalKnots.end(), u);
    // With 5 points of degree 2 the uniform knots are 0 0 0 1 2 3 3 3. For u = 1.5 both searches
    // stop at index 4, so lo is 1 and hi is 3: three points instead of five.
    const int lo = std::max (0, static_cast<int> (first - evalKnots.begin()) - p - 1);
    const int hi = std::min (n - 1, static_cast<int> (last - evalKnots.begin()) - 1);
    // Knot vectors that are not ascending (supplied out of order) defeat the
    // search; they are evaluated over all points instead.
    const bool sorted = evalKnotsSorted;
    const int from = sorted ? lo : 0;
    const int to = sorted ? hi : n - 1;

    // The Cox-de Boor recursion bottom up: level k holds N(j, k, u) for j from
    // "from" to to + p - k, each value computed once from the two below it,
    // with the very operations of the recursive form (so the same bits).
    if (to < from)
        return false;
    // Level 0 needs p more entries than there are points visited, because each level uses up one
    // entry at the end.
    const std::size_t width = static_cast<std::size_t> (to - from + 1 + p);
    double local[64];
    std::vector<double> heap;
    // Up to 64 entries stay on the stack, which spares an allocation for each evaluated point.
    double* basis = local;
    if (width > std::size (local))
    {
        heap.resize (width);
        basis = heap.data();
    }
    const auto t = [this] (int k) { return evalKnots[static_cast<std::size_t> (k)]; };
    for (std::size_t j = 0; j < width; ++j)
    {
        const int i = from + static_cast<int> (j);
        // At an inner knot both neighbouring intervals get 1. With degree 1, knots 0 0 1 2 2 and u
        // = 1, the middle point's basis becomes 2 and the others 0; dividing by sw below cancels
        // the doubling.
        basis[j] = (t (i) <= u && u <= t (i + 1)) ? 1.0 : 0.0;
    }
    // Levels overwrite each other in one array. j must ascend, so that basis[j + 1] still holds
    // the lower level when basis[j] is replaced.
    for (int k = 1; k <= p; ++k)
        for (std::size_t j = 0; j + static_cast<std::size_t> (k) < width; ++j)
        {
            const int i = from + static_cast<int> (j);
            double value = 0.0;
            // Repeated knots make the difference 0, and the term is then left out rather than
            // divided by it.
            const double d1 = t (i + k) - t (i);
            // A span of exactly 1 (every span of a uniform knot vector) needs
            // no division: x / 1 is x, bit for bit.
            if (d1 != 0.0 && u != t (i))
            {
                const double x = (u - t (i)) * basis[j];
                value += d1 == 1.0 ? x : x / d1;
            }
            const double d2 = t (i + k + 1) - t (i + 1);
            if (d2 != 0.0 && u != t (i + k + 1))
            {
                const double x = (t (i + k + 1) - u) * basis[j + 1];
                value += d2 == 1.0 ? x : x / d2;
            }
            basis[j] = value;
        }

    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (int i = from; i <= to; ++i)
    {
        const ControlPoint& cp = *points[static_cast<std::size_t> (i)];
        if (cp.weight == 0.0)
            continue;
        const double b = basis[i - from] * cp.weight;
        sx += cp.x * b;
        sy += cp.y * b;
        sw += b;
    }
    if (sw == 0.0)
        return false;
    point = VECTOR (sx / sw, sy / sw, z);
    return true;
}

int SplineCls::ToVertices (int samples, std::vector<Vertex>& list, double z)
{
    list.clear();
    if (points.empty())
        return 0;
    if (! BuildEvalKnots())
        return 0;

    const int p = std::max (0, degree);
    std::vector<double>& params = sampleParams;
    params.clear();
    if (static_cast<std::size_t> (p) < evalKnots.size())
    {
        // Each distinct knot from index p on is a sample, so places where the curve changes its
        // polynomial piece are hit exactly.
        for (std::size_t j = static_cast<std::size_t> (p); j < evalKnots.size(); ++j)
            if (j == static_cast<std::size_t> (p) || evalKnots[j] != evalKnots[j - 1])
                params.push_back (evalKnots[j]);

        const double low = evalKnots[static_cast<std::size_t> (p)];
        const double eLast = evalKnots.back();
        if (samples > 1)
            for (int i = 0; i < samples; ++i)
            {
                // For an end value of 3, three samples add 0, 1.5 and 3. One rounded past the end
                // does no harm: Evaluate fails there, and the end knot is already in the list.
                const double u = eLast / (samples - 1) * i;
                if (u >= low)
                    params.push_back (u);
            }
    }
    // NaN has no place in an ordering, so it must go before the sort.
    params.erase (std::remove_if (params.begin(), params.end(), [] (double u) { return ! std::isfinite (u); }),
                  params.end());
    std::sort (params.begin(), params.end());
    params.erase (std::unique (params.begin(), params.end()), params.end());

    const ControlPoint& p0 = *points.front();
    const ControlPoint& pn = *points.back();
    list.push_back (Vertex (VECTOR (p0.x, p0.y, z)));
    VECTOR q (p0.x, p0.y, z);
    bool taken = false;

    auto lastXYZ = [&list] { return list.back().end.GetXYZ(); };

    for (std::size_t i = 0; i < params.size(); ++i)
    {
        VECTOR c;
        if (! Evaluate (params[i], z, c))
            continue;
        // Samples still lying on the first control point, already in the list, add nothing. Once
        // one has been taken, later returns to that point are kept.
        if (! taken && c == q)
            continue;
        taken = true;

        // The first sample has no predecessor to take a tangent from, so a curve that starts away
        // from the first control point is reached by a line.
        if (i == 0)
        {
            list.push_back (Vertex (c));
            q = c;
            continue;
        }

        VECTOR a, b;
        // Both tangents are taken from inside the interval between the two samples, so a corner at
        // a sample keeps its two different directions.
        if (Evaluate (params[i - 1] + epsilon, z, a) && Evaluate (params[i] - epsilon, z, b))
        {
            const VECTOR t1 = UnitOrZero (a - q);
            const VECTOR t2 = UnitOrZero (c - b);
            BiarcArc first, second;
            if (t1.IsUnit (0.01) && t2.IsUnit (0.01) && Biarc (first, second, q, t1, c, t2) == 1)
            {
                list.push_back (first.ToVertex (true));
                list.push_back (second.ToVertex (false));
            }
            else if (c != lastXYZ())
            {
                list.push_back (Vertex (c));
            }
        }
        q = c;
    }

    // The curve need not end at the last control point, for instance with unclamped knots; a line
    // closes the gap.
    const VECTOR endPoint (pn.x, pn.y, z);
    if (endPoint != lastXYZ())
        list.push_back (Vertex (endPoint));
    return 1;
}

int SplineCls::ToVerticesUniform (int segments, std::vector<Vertex>& list)
{
    list.clear();
    if (segments <= 0 || points.empty())
        return 0;
    if (! BuildEvalKnots())
        return 0;

    const double uMax = static_cast<double> (GetCount() - degree);
    // Central difference across u, clamped to [0, uMax] because Evaluate fails outside the knots;
    // at the two ends it becomes one-sided.
    auto tangentAt = [this, uMax] (double u, VECTOR& t)
    {
        VECTOR a, b;
        if (! Evaluate (std::max (u - epsilon, 0.0), 0.0, a) || ! Evaluate (std::min (u + epsilon, uMax), 0.0, b))
            return false;
        const VECTOR d = b - a;
        const double l = std::hypot (d.x, d.y);
        t = l > 0.0 ? VECTOR (d.x / l, d.y / l, 0.0) : VECTOR (0.0, 0.0, 0.0);
        return true;
    };

    list.push_back (Vertex (points.front()->x, points.front()->y, GeomValue::Undefined()));

    VECTOR p, t;
    // The list then holds just the start vertex, and the result is still 1.
    if (! Evaluate (0.0, 0.0, p) || ! tangentAt (0.0, t))
        return 1;

    for (int i = 1; i <= segments; ++i)
    {
        // Multiplying before dividing makes the last sample exactly uMax, as long as the product
        // is exact.
        const double u = i * uMax / segments;
        VECTOR c, ct;
        // A failed sample leaves p and t alone, so the next arc pair spans the gap from the last
        // good one.
        if (! Evaluate (u, 0.0, c) || ! tangentAt (u, ct))
            continue;
        BiarcArc first, second;
        if (Biarc (first, second, p, t, c, ct) == 1)
        {
            list.push_back (first.ToVertex (true));
            list.push_back (second.ToVertex (false));
        }
        else
        {
            list.push_back (Vertex (c));
        }
        p = c;
        t = ct;
    }
    return 1;
}
} // namespace Corvantix
