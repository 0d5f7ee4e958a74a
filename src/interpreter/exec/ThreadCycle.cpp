/*
 * Turns the values of one threading block into a program of G00 and G33 moves. GenThreadCycleCode
 * first has ComputeThreadPasses list the depths, then writes the modal line, one group of moves
 * per pass and the move to the end point. Both the pass list and the pass writer derive their
 * geometry from the same data, which must therefore not change in between.
 */
#include "interpreter/exec/ThreadCycle.h"

#include "interpreter/exec/CycleGenerators.h"

#include <cmath>

namespace Interpreter
{

namespace
{
    /** The derived values every pass uses. */
    struct ThreadGeometry
    {
        explicit ThreadGeometry (const ThreadCycleData& d)
        {
            side = d.crestOffset > 0.0 ? 1.0 : -1.0;
            crest = std::fabs (d.crestOffset);
            first = std::fabs (d.firstDepth);
            full = std::fabs (d.threadDepth);
            fullDepth = crest + full;
            degression = std::isfinite (d.degression) && d.degression >= 1.0 ? d.degression : 1.0;
            x0 = d.start.Get (0);
            z0 = d.start.Get (2);
            z1 = d.end.Get (2);

            // The compound angle leans the infeed away from the thread's end.
            const double q = z0 < z1 ? -d.compoundAngle : d.compoundAngle;
            tanQ = std::tan (q);

            const double t = d.taper > 0.0 ? d.taper : 0.0;
            // K counts along the sloped move, so the pitch is stretched to keep the Z advance per
            // turn equal to it: taper 3, depth 4 and pitch 1 give 1 * 5 / 3 = 1.667. The test
            // avoids a division by zero.
            taperPitch = t > 0.0 ? d.pitch * std::hypot (t, full) / t : d.pitch;
            taper = z0 < z1 ? -t : t;
            threadEnd = z1 + full * tanQ;
        }

        double X (double depth) const { return x0 + side * depth; }

        double side, crest, first, full, fullDepth, degression;
        double x0, z0, z1, tanQ, taperPitch, taper, threadEnd;
    };
}

bool ComputeThreadPasses (const ThreadCycleData& data, std::vector<ThreadPass>& passes)
{
    const ThreadGeometry g (data);
    passes.clear();

    double depth = g.crest + g.first;
    for (int n = 1; depth < g.fullDepth; )
    {
        if (static_cast<int> (passes.size()) >= maxThreadPasses)
            return false;
        passes.push_back ({ depth, (depth - g.crest) * g.tanQ });
        ++n;
        // Pass n lies at the first depth times the n-th power of 1/degression, so steps shrink
        // when the degression is above 1. With crest 1, first 0.5, full 0.9 and degression 2 the
        // depths are 1.5, 1.707 and 1.866; the next, 2.0, passes 1.9 and ends the loop.
        depth = g.crest + g.first * std::pow (static_cast<double> (n), 1.0 / g.degression);
    }

    // One place is kept for the pass at full depth, which the loop below adds even with no spring
    // passes. After 3 depth passes 996 spring passes still fit, 997 do not.
    if (data.springPasses < 0 || data.springPasses >= maxThreadPasses - static_cast<int> (passes.size()))
        return false;
    for (int i = 0; i <= data.springPasses; ++i)
        passes.push_back ({ g.fullDepth, g.full * g.tanQ });
    return true;
}

void GenThreadPassCode (CycleProgramWriter& out, const ThreadCycleData& data, const ThreadPass& pass)
{
    const ThreadGeometry g (data);
    const double d = pass.depth;
    const double zs = g.z0 - pass.compoundOffset;
    // Lies one full depth back from the cut, so the infeed travel is equal in each pass; at the
    // last depth this is start X itself.
    const double outside = g.X (d - g.fullDepth);

    out.Motion ("G00").Word ('X', outside).Word ('Z', zs).End();

    if (g.taper != 0.0 && data.entryTaper)
    {
        if (data.feedOverride)
            out.Plain ("M50P0");
        out.Motion ("G33").Word ('X', g.X (d - g.full)).Word ('Z', zs).Word ('K', g.taperPitch).End();
        out.Motion ("G33").Word ('X', g.X (d)).Word ('Z', zs - g.taper).Word ('K', g.taperPitch).End();
    }
    else
    {
        out.Motion ("G00").Word ('X', g.X (d)).Word ('Z', zs).End();
        if (data.feedOverride)
            out.Plain ("M50P0");
    }

    // Start and end shift by the same offset, so the passes keep one length; at full depth the
    // offset cancels and the cut ends at the programmed Z.
    const double end = g.threadEnd - pass.compoundOffset;
    if (g.taper != 0.0 && data.exitTaper)
    {
        out.Motion ("G33").Word ('Z', end + g.taper).Word ('K', data.pitch).End();
        out.Motion ("G33").Word ('X', g.X (d - g.full)).Word ('Z', end).Word ('K', g.taperPitch).End();
    }
    else
    {
        out.Motion ("G33").Word ('Z', end).Word ('K', data.pitch).End();
    }

    out.Motion ("G00").Word ('X', outside).End();
    if (data.feedOverride)
        out.Plain ("M50P1");
}

int GenThreadCycleCode (CycleProgramWriter& out, const ThreadCycleData& data)
{
    std::vector<ThreadPass> passes;
    if (! ComputeThreadPasses (data, passes))
        return 0;

    out.Plain ("M73");
    WriteCycleModalLine (out, "G21 G90 G91.1 G94", data.cancelDiameterMode, data.cancelPolarMode);
    for (const ThreadPass& pass : passes)
        GenThreadPassCode (out, data, pass);

    const double ex = data.end.Get (0), ey = data.end.Get (1);
    // An axis that is not finite gets no word, and with neither there is no move. Z needs none, as
    // the last pass already ended there.
    if (std::isfinite (ex) || std::isfinite (ey))
    {
        out.Motion ("G00");
        if (std::isfinite (ex))
            out.Word ('X', ex);
        if (std::isfinite (ey))
            out.Word ('Y', ey);
        out.End();
    }
    return out.Full() ? 0 : 1;
}

} // namespace Interpreter
