#include "core/NearestOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
constexpr int leafSize = 8;

bool finiteXY (const VECTOR& v) noexcept { return std::isfinite (v.x) && std::isfinite (v.y); }

/** One end of a polyline, packed for the searches. */
struct End
{
    double x, y, z;
    int poly;
    int id;   ///< index in the caller's list of ends
};

/** VECTOR::DistanceDefined of an end with finite X and Y. */
inline double distanceTo (const VECTOR& q, const End& e) noexcept
{
    const double dx = q.x - e.x, dy = q.y - e.y;
    double sum = dx * dx + dy * dy;
    if (std::isfinite (q.z) && std::isfinite (e.z))
        sum += (q.z - e.z) * (q.z - e.z);
    return std::sqrt (sum);
}

/** The ends with finite X and Y in a k-d tree over X and Y, kept in tree
    order so that a leaf's ends lie side by side in memory. A leaf counts its
    ends not taken yet; a node above is marked empty once a search has found
    both its halves empty (walking up from every removed end would cost more
    than all the searches). The ends without a finite X or Y are compared at
    every step. */
class EndTree
{
public:
    EndTree (const std::vector<VECTOR>& at, const std::vector<int>& polyOf)
    {
        const int n = (int) at.size();
        slotOf.assign ((size_t) n, -1);
        for (int i = 0; i < n; ++i)
        {
            const End e { at[(size_t) i].x, at[(size_t) i].y, at[(size_t) i].z, polyOf[(size_t) i], i };
            if (finiteXY (at[(size_t) i]))
                ends.push_back (e);
            else
                loose.push_back (e);
        }
        alive.assign (ends.size(), 1);
        leafOf.assign (ends.size(), -1);
        looseAlive.assign (loose.size(), 1);
        if (! ends.empty())
            build (0, (int) ends.size());
        for (size_t s = 0; s < ends.size(); ++s)
            slotOf[(size_t) ends[s].id] = (int) s;
    }

    void Remove (int id)
    {
        const int s = slotOf[(size_t) id];
        if (s >= 0)
        {
            if (alive[(size_t) s])
            {
                alive[(size_t) s] = 0;
                --nodes[(size_t) leafOf[(size_t) s]].count;
            }
            return;
        }
        for (size_t k = 0; k < loose.size(); ++k)
            if (loose[k].id == id)
                looseAlive[k] = 0;
    }

    /** The nearest end not taken (ties: the lowest polyline), as the caller's
        index; -1 when none is left. near, when given, is an end close to q
        whose leaf is looked at first, so that the search from the root starts
        with a tight bound. */
    int Nearest (const VECTOR& q, int near)
    {
        best = -1;
        bestPoly = std::numeric_limits<int>::max();
        bestDistance = std::numeric_limits<double>::infinity();
        if (! nodes.empty())
        {
            if (finiteXY (q) && near >= 0 && slotOf[(size_t) near] >= 0)
                searchUpFrom (leafOf[(size_t) slotOf[(size_t) near]], q);
            else if (finiteXY (q))
                search (0, q);
            else
            {
                // Without a finite X or Y of its own, q compares by the other
                // components alone: no box tells anything about that.
                for (size_t s = 0; s < ends.size(); ++s)
                    if (alive[s])
                        offer (q.DistanceDefined (VECTOR (ends[s].x, ends[s].y, ends[s].z)), ends[s]);
            }
        }
        for (size_t k = 0; k < loose.size(); ++k)
        {
            if (! looseAlive[k])
                continue;
            // An end without a finite X or Y: only its defined components count.
            const VECTOR at (loose[k].x, loose[k].y, loose[k].z);
            offer (q.DistanceDefined (at), loose[k]);
        }
        return best;
    }

private:
    struct Node
    {
        double minX, minY, maxX, maxY;
        int begin, end;        ///< the node's range of ends
        int left = -1, right = -1, parent = -1;
        int count = 0;
    };

    int build (int begin, int end, int parent = -1)
    {
        const int id = (int) nodes.size();
        nodes.push_back ({});
        Node n;
        n.parent = parent;
        n.begin = begin;
        n.end = end;
        n.count = end - begin;
        n.minX = n.minY = std::numeric_limits<double>::infinity();
        n.maxX = n.maxY = -std::numeric_limits<double>::infinity();
        for (int i = begin; i < end; ++i)
        {
            const End& p = ends[(size_t) i];
            n.minX = std::min (n.minX, p.x);
            n.maxX = std::max (n.maxX, p.x);
            n.minY = std::min (n.minY, p.y);
            n.maxY = std::max (n.maxY, p.y);
        }
        if (end - begin > leafSize)
        {
            const bool alongX = n.maxX - n.minX >= n.maxY - n.minY;
            const int middle = begin + (end - begin) / 2;
            std::nth_element (ends.begin() + begin, ends.begin() + middle, ends.begin() + end,
                              [alongX] (const End& a, const End& b) { return alongX ? a.x < b.x : a.y < b.y; });
            nodes[(size_t) id] = n;
            const int left = build (begin, middle, id);
            const int right = build (middle, end, id);
            nodes[(size_t) id].left = left;
            nodes[(size_t) id].right = right;
        }
        else
        {
            for (int i = begin; i < end; ++i)
                leafOf[(size_t) i] = id;
            nodes[(size_t) id] = n;
        }
        return id;
    }

    /** The squared XY distance from q to the node's box. */
    static double boxDistance2 (const Node& n, const VECTOR& q) noexcept
    {
        const double dx = q.x < n.minX ? n.minX - q.x : (q.x > n.maxX ? q.x - n.maxX : 0.0);
        const double dy = q.y < n.minY ? n.minY - q.y : (q.y > n.maxY ? q.y - n.maxY : 0.0);
        return dx * dx + dy * dy;
    }

    /** A box that lies farther than the best distance holds nothing better. The
        squares are compared with a margin, so that rounding never passes over
        an end at exactly the best distance. */
    bool beyondBest (double box2) const noexcept
    {
        return best >= 0 && box2 > bestDistance * bestDistance * (1.0 + 1e-9);
    }

    void offer (double d, const End& e) noexcept
    {
        if (best < 0 || d < bestDistance || (d == bestDistance && e.poly < bestPoly))
        {
            best = e.id;
            bestPoly = e.poly;
            bestDistance = d;
        }
    }

    void consider (int s, const VECTOR& q) noexcept
    {
        if (alive[(size_t) s])
            offer (distanceTo (q, ends[(size_t) s]), ends[(size_t) s]);
    }

    void scanLeaf (int id, const VECTOR& q) noexcept
    {
        const Node& n = nodes[(size_t) id];
        for (int s = n.begin; s < n.end; ++s)
            consider (s, q);
    }

    /** The ball about q of the best distance lies inside the node's box,
        away from its edges: no end outside the node can be as near. */
    bool ballInside (const Node& n, const VECTOR& q) const noexcept
    {
        if (best < 0)
            return false;
        const double r = bestDistance * (1.0 + 1e-9) + 1e-300;
        return q.x - r > n.minX && q.x + r < n.maxX && q.y - r > n.minY && q.y + r < n.maxY;
    }

    /** The search from the leaf where q lies, up through the ancestors, each
        time through the other half, until the ball of the best distance lies
        within the part searched: the tool mostly goes to a near end, so this
        touches few nodes. */
    void searchUpFrom (int leaf, const VECTOR& q)
    {
        scanLeaf (leaf, q);
        int child = leaf;
        for (int node = nodes[(size_t) leaf].parent; node >= 0; node = nodes[(size_t) node].parent)
        {
            if (ballInside (nodes[(size_t) child], q))
                return;
            const Node& n = nodes[(size_t) node];
            search (n.left == child ? n.right : n.left, q);
            child = node;
        }
    }

    void search (int id, const VECTOR& q)
    {
        Node& n = nodes[(size_t) id];
        if (n.count == 0 || beyondBest (boxDistance2 (n, q)))
            return;
        if (n.left < 0)
        {
            scanLeaf (id, q);
            return;
        }
        const int left = n.left, right = n.right;
        if (boxDistance2 (nodes[(size_t) left], q) <= boxDistance2 (nodes[(size_t) right], q))
        {
            search (left, q);
            search (right, q);
        }
        else
        {
            search (right, q);
            search (left, q);
        }
        if (nodes[(size_t) left].count == 0 && nodes[(size_t) right].count == 0)
            nodes[(size_t) id].count = 0;
    }

    std::vector<End> ends;           ///< in tree order
    std::vector<char> alive;         ///< per end in tree order
    std::vector<int> leafOf;         ///< per end in tree order
    std::vector<int> slotOf;         ///< per caller's index: its place in ends, or -1
    std::vector<End> loose;
    std::vector<char> looseAlive;
    std::vector<Node> nodes;
    int best = -1;
    int bestPoly = 0;
    double bestDistance = 0.0;
};
}

std::vector<NearestOrderStep> NearestNeighbourOrder (const std::vector<VECTOR>& first, const std::vector<VECTOR>& last,
                                                     bool allowReverse, const std::function<bool()>& shouldStop)
{
    const int n = (int) first.size();
    std::vector<VECTOR> at;
    std::vector<int> polyOf;
    at.reserve ((size_t) n * (allowReverse ? 2 : 1));
    polyOf.reserve (at.capacity());
    for (int i = 0; i < n; ++i)
    {
        at.push_back (first[(size_t) i]);
        polyOf.push_back (i);
    }
    if (allowReverse)
        for (int i = 0; i < n; ++i)
        {
            at.push_back (last[(size_t) i]);
            polyOf.push_back (i);
        }
    EndTree tree (at, polyOf);

    std::vector<NearestOrderStep> steps;
    steps.reserve ((size_t) n);
    VECTOR current (0.0, 0.0, 0.0);
    int near = -1;   // the end the tool stands at: its leaf holds good candidates
    std::vector<bool> taken ((size_t) n, false);
    for (int k = 0; k < n; ++k)
    {
        if (shouldStop && k % nearestOrderStopCheckSteps == nearestOrderStopCheckSteps - 1 && shouldStop())
        {
            for (int i = 0; i < n; ++i)
                if (! taken[(size_t) i])
                    steps.push_back ({ i, false });
            break;
        }
        const int e = tree.Nearest (current, near);
        if (e < 0)
            break;
        const int poly = polyOf[(size_t) e];
        // As comparing both ends: reversed only when the end is strictly nearer.
        const bool reversed = allowReverse && current.DistanceDefined (last[(size_t) poly]) < current.DistanceDefined (first[(size_t) poly]);
        tree.Remove (poly);
        if (allowReverse)
            tree.Remove (poly + n);
        steps.push_back ({ poly, reversed });
        taken[(size_t) poly] = true;
        current = reversed ? first[(size_t) poly] : last[(size_t) poly];
        near = allowReverse ? (reversed ? poly : poly + n) : -1;
    }
    return steps;
}
}
