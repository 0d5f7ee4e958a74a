#include "interpreter/exec/CycleGenerators.h"

#include "core/AxisLetters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Interpreter
{

namespace
{
    bool Defined (double v) noexcept { return std::isfinite (v); }

    /** The two axes of a plane in the order the hole move names them. */
    void PlaneAxes (int plane, int& first, int& second) noexcept
    {
        switch (plane)
        {
            case 1:  first = 1; second = 2; return;    // YZ: Y, Z
            case 2:  first = 2; second = 0; return;    // ZX: Z, X
            default: first = 0; second = 1; return;    // XY: X, Y
        }
    }

    void WriteSpindle (CycleProgramWriter& out, int action)
    {
        switch (action)
        {
            case CycleCls::spindleStop: out.Plain ("M5"); break;
            case CycleCls::spindleCW:   out.Plain ("M3"); break;
            case CycleCls::spindleCCW:  out.Plain ("M4"); break;
            default: break;
        }
    }

    void DepthMove (CycleProgramWriter& out, const char* code, int axis, double level)
    {
        out.Motion (code).IntWord ('H', axis).Word ('E', level).End();
    }

    //==============================================================================
    // Drilling

    /** The rapid to a hole: the plane axes, and the depth axis too when the
        tool has to rise to the clear level on the way; before the first hole
        a tool below R first rises to it alone. */
    void WriteHoleMove (CycleProgramWriter& out, const CycleCls& c, const POSITION& hole, bool first)
    {
        if (first && Defined (c.riseLevel) && c.axis >= 0 && c.axis < 3)
            DepthMove (out, "G00", c.axis, c.riseLevel);

        int a = 0, b = 1;
        PlaneAxes (c.plane, a, b);
        out.Motion ("G00");
        for (const int axis : { a, b })
            if (Defined (hole.Get (axis)))
                out.Word (axisLetterText[axis], hole.Get (axis));
        if (first && Defined (c.clearLevel) && c.axis >= 0 && c.axis < 3)
            out.Word (axisLetterText[c.axis], c.clearLevel);
        out.End();
    }

    void WriteSpindleBefore (CycleProgramWriter& out, const CycleCls& c)
    {
        if (c.spindleBefore != CycleCls::spindleCW && c.spindleBefore != CycleCls::spindleCCW)
        {
            WriteSpindle (out, c.spindleBefore);
            return;
        }
        out.Code (c.spindleBefore == CycleCls::spindleCW ? "M3" : "M4");
        // The speed goes with the start only when the cycle has a feed: the
        // generated moves need both or the modal ones.
        if (Defined (c.speed) && c.feed > 0.0)
            out.Word ('S', c.speed);
        out.End();
    }

    /** The clearance and start offset of the pecking plunges. */
    void PeckValues (const CycleCls& c, double& q, double& clearance, double& start)
    {
        q = std::fabs (c.peck);
        clearance = std::fabs (c.clearance);
        if (! Defined (clearance) || clearance <= 0.0)
            clearance = std::min (q / 2.0, 0.2);
        start = std::fabs (c.startOffset);
        if (! Defined (start))
            start = 0.0;
    }

    /** G83: each peck feeds one increment deeper, then the tool leaves the hole
        to the R level and comes back rapidly to the clearance above the depth
        reached. */
    void PeckFullRetract (CycleProgramWriter& out, const CycleCls& c, double q, double clearance, double start)
    {
        const int a = c.axis;
        double t = c.rLevel - start - q;
        while (! out.Full())
        {
            const double target = std::max (t, c.bottomLevel);
            DepthMove (out, "G01", a, target);
            if (t <= c.bottomLevel)
                return;
            DepthMove (out, "G00", a, c.rLevel);
            DepthMove (out, "G00", a, target + clearance);
            t = target - q;
        }
    }

    /** G73: each peck backs off by the clearance to break the chip; with E the
        tool leaves the hole whenever the pecks since the last full retract add
        up to E. */
    void PeckChipBreak (CycleProgramWriter& out, const CycleCls& c, double q, double clearance, double start)
    {
        const int a = c.axis;
        double f = std::fabs (c.fullRetractDepth);
        if (! Defined (f))
            f = 0.0;

        double sum = 0.0;
        double t = c.rLevel - start;
        while (! out.Full())
        {
            sum += q;
            const bool full = f > 0.0 && f <= sum;
            if (full)
                sum = 0.0;

            const double next = t - q;
            const double target = std::max (next, c.bottomLevel);
            DepthMove (out, "G01", a, target);
            if (next <= c.bottomLevel)
                return;
            if (full)
                DepthMove (out, "G00", a, c.rLevel);
            DepthMove (out, "G00", a, target + clearance);
            t = target;
        }
    }

    void WritePlunge (CycleProgramWriter& out, const CycleCls& c)
    {
        const int a = c.axis;
        if (c.plunge == CycleCls::plungeRigidTap)
        {
            out.Motion ("G33.1").IntWord ('H', a).Word ('E', c.bottomLevel).Word ('K', c.peck).IntWord ('P', 1).End();
            out.Plain ("G09");
            return;
        }

        if (c.plunge == CycleCls::plungePeckFullRetract || c.plunge == CycleCls::plungeChipBreak)
        {
            double q = 0.0, clearance = 0.0, start = 0.0;
            PeckValues (c, q, clearance, start);
            if (q >= 0.000001 && c.bottomLevel < c.rLevel)
            {
                if (c.plunge == CycleCls::plungePeckFullRetract)
                    PeckFullRetract (out, c, q, clearance, start);
                else
                    PeckChipBreak (out, c, q, clearance, start);
                return;
            }
        }

        DepthMove (out, "G01", a, c.bottomLevel);
    }

    //==============================================================================
    // Pocket

    /** The levels of a pocket or facing cycle and the height between them. */
    struct Levels
    {
        bool several = false;
        double step = 0.0;      ///< K
        double level = 0.0;     ///< where the level loop starts
        double safe = 0.0;      ///< zs
    };

    /** Writes the arcs of the pocket; the running values live here so that the
        steps read like the cut they make. The tool's offset from the centre is
        kept along X (the arc ends all lie on the line through the centre
        parallel to X), so the offset along Y is always 0. */
    struct PocketCut
    {
        CycleProgramWriter& out;
        const char* arc;        ///< "G02" or "G03"
        double cx, cy;          ///< centre
        double m = 1.0;         ///< side of the next half circle
        double offsetX = 0.0;   ///< J of the formulas: the tool's X offset from the centre
        double offsetY = 0.0;   ///< I of the formulas, always 0

        /** Half circle to the other side at radius r. */
        void HalfCircle (double r)
        {
            const double jn = m * r;
            out.Motion (arc).Word ('X', cx + jn).Word ('Y', cy).Word ('I', (jn - offsetX) / 2.0)
                .Word ('J', (0.0 - offsetY) / 2.0).End();
            m = -m;
            offsetX = jn;
            offsetY = 0.0;
        }

        /** A full circle at the current offset, as two half circles. A tool at
            the centre has no circle to cut (a zero-radius arc would stop the
            program). */
        void FullCircle()
        {
            if (offsetX == 0.0 && offsetY == 0.0)
                return;
            out.Motion (arc).Word ('X', cx - offsetX).Word ('Y', cy - offsetY).Word ('I', -offsetX)
                .Word ('J', -offsetY).End();
            out.Motion (arc).Word ('X', cx + offsetX).Word ('Y', cy + offsetY).Word ('I', offsetX)
                .Word ('J', offsetY).End();
        }
    };

    Levels PocketLevels (const CycleCls& c)
    {
        Levels l;
        if (Defined (c.levelStep) && c.levelStep > 0.0)
        {
            l.several = true;
            l.step = c.levelStep;
            l.level = c.rLevel;
            l.safe = std::min (c.returnLevel, c.rLevel + l.step);
        }
        else
        {
            l.level = c.bottomLevel;
            l.safe = std::min (c.returnLevel, c.rLevel);
        }
        return l;
    }

    bool LevelsDefined (const CycleCls& c)
    {
        return Defined (c.rLevel) && Defined (c.bottomLevel) && Defined (c.initialLevel) && Defined (c.returnLevel);
    }

    /** Helix radius and drop per turn of the pocket's ramp; radius 0 without
        one. The helix stays within the largest centre radius, so a small pocket
        is not cut wider by its ramp. */
    void PocketRamp (const CycleCls& c, double span, double largestRadius, double& radius, double& drop)
    {
        radius = 0.0;
        drop = 0.0;
        if (! (Defined (c.rampAngle) && c.rampAngle >= 0.0 && c.toolRadius > 0.0) || c.rampAngle == 0.0)
            return;

        const double pi = 3.141592653589793;
        const double sine = c.rampAngle > 20.0 ? 0.3420201433256687 : std::sin (c.rampAngle * pi / 180.0);
        const double rh = std::min (0.9 * c.toolRadius, largestRadius);
        if (! (rh > 0.0))
            return;
        const double turns = std::ceil (span / (sine * 2.0 * pi * rh) - 1e-13);
        const double dz = span / turns;
        if (! (dz > 0.0))
            return;
        radius = rh;
        drop = dz;
    }
}

//==============================================================================
void WriteCycleModalLine (CycleProgramWriter& out, const char* codes, bool cancelDiameter, bool cancelPolar)
{
    std::string line (codes);
    if (cancelDiameter)
        line += " G8";
    if (cancelPolar)
        line += " G15";
    out.Plain (line.c_str());
}

int GenCycleDrillCode (CycleProgramWriter& out, const CycleCls& c)
{
    out.Plain ("M73");
    WriteCycleModalLine (out, "G21 G90 G94", c.cancelDiameterMode, c.cancelPolarMode);
    if (Defined (c.feed) && c.feed > 0.0)
        out.Code ("").Word ('F', c.feed).End();

    POSITION hole = c.hole;
    const int passes = std::max (1, c.repeat);
    for (int i = 0; i < passes && ! out.Full(); ++i)
    {
        WriteHoleMove (out, c, hole, i == 0);
        DepthMove (out, "G00", c.axis, c.rLevel);
        WriteSpindleBefore (out, c);
        WritePlunge (out, c);
        if (c.dwell > 0.0)
            out.Code ("G04").Word ('P', c.dwell).End();
        WriteSpindle (out, c.spindleBottom);
        if (c.retract == 1)
        {
            // The feed out ends at the R level, as in standard RS-274; above it
            // the tool is clear of the work and goes on rapidly.
            DepthMove (out, "G01", c.axis, c.rLevel);
            if (c.returnLevel != c.rLevel)
                DepthMove (out, "G00", c.axis, c.returnLevel);
        }
        else
            DepthMove (out, "G00", c.axis, c.returnLevel);
        WriteSpindle (out, c.spindleAfter);
        hole += c.increment;
    }
    return out.Full() ? 0 : 1;
}

//==============================================================================
int GenCyclePocketCode (CycleProgramWriter& out, const CycleCls& c)
{
    if (! LevelsDefined (c))
    {
        out.Plain ("ERROR");
        return 0;
    }

    out.Plain ("M73");
    WriteCycleModalLine (out, "G21 G90 G91.1 G94", c.cancelDiameterMode, c.cancelPolarMode);

    Levels lv = PocketLevels (c);
    const double span = lv.several ? lv.step : c.rLevel - c.bottomLevel;

    double p = c.stepover;
    if (p == 0.0 && c.toolRadius > 0.0)
        p = c.toolRadius;
    double qa = Defined (c.allowance) && c.allowance >= 0.0 ? c.allowance : 0.0;
    if (p < qa)
        qa = 0.0;
    bool finish = qa > 0.0;
    const double v = c.width / 2.0 - c.toolRadius;   // largest centre radius

    double rh = 0.0, dz = 0.0;
    PocketRamp (c, span, v, rh, dz);

    PocketCut cut { out, c.clockwise ? "G02" : "G03", c.hole.Get (0), c.hole.Get (1) };
    out.Motion ("G00").Word ('X', cut.cx + rh).Word ('Y', cut.cy).End();
    out.Motion ("G00").Word ('Z', lv.safe).End();
    double zc = lv.safe;

    while (! out.Full())
    {
        lv.level -= lv.step;
        if (lv.level < c.bottomLevel)
            lv.level = c.bottomLevel;

        const bool ownPlungeFeed = Defined (c.plungeFeed) && c.plungeFeed > 0.0;
        if (ownPlungeFeed)
            out.Code ("").Word ('F', c.plungeFeed).End();
        else if (Defined (c.feed) && c.feed > 0.0)
            out.Code ("").Word ('F', c.feed).End();

        double radius = 0.0;
        if (p <= 0.0)
        {
            radius = v;
            p = 0.0;
        }

        if (rh > 0.0)
        {
            // The helix turns about the centre from the tool's side of it.
            const double side = cut.m;
            cut.offsetX = side * rh;
            cut.offsetY = 0.0;
            cut.m = -side;
            while (lv.level < zc && ! out.Full())
            {
                zc = std::max (lv.level, zc - dz);
                out.Motion (cut.arc).Word ('I', (-side) * rh).Word ('Z', zc).End();
            }
            radius = rh;
        }
        else
        {
            out.Motion ("G01").Word ('Z', lv.level).End();
            cut.offsetX = 0.0;
            cut.offsetY = 0.0;
        }

        if (ownPlungeFeed && Defined (c.feed) && c.feed > 0.0)
            out.Code ("").Word ('F', c.feed).End();

        // Spiral of half circles out to the finishing allowance.
        while (! out.Full())
        {
            const bool reached = radius >= v - qa;
            radius = std::min (radius, v - qa);
            if (radius > 0.0)
                cut.HalfCircle (radius);
            if (reached || p <= 0.0)
                break;
            radius += p / 2.0;
        }

        cut.FullCircle();

        if (qa > 0.0)
        {
            bool reached = false;
            while (! reached && ! out.Full())
            {
                radius += qa / 2.0;
                if (radius >= v)
                {
                    radius = v;
                    reached = true;
                }
                if (radius > 0.0)
                    cut.HalfCircle (radius);
            }
        }

        if (finish)
            cut.FullCircle();

        if (! lv.several || lv.level <= c.bottomLevel)
            break;

        // To the start of the next helix, on the side the next half circle goes.
        const double nx = cut.m * rh;
        if (nx != cut.offsetX || cut.offsetY != 0.0)
            out.Motion (cut.arc).Word ('X', cut.cx + nx).Word ('Y', cut.cy).Word ('I', (nx - cut.offsetX) / 2.0)
                .Word ('J', -cut.offsetY / 2.0).End();
        cut.offsetX = 0.0;
        cut.offsetY = 0.0;
        finish = false;
        zc = lv.level;
    }

    if (cut.offsetX != 0.0 || cut.offsetY != 0.0)
        out.Motion (cut.arc).Word ('X', cut.cx).Word ('Y', cut.cy).Word ('I', -cut.offsetX / 2.0)
            .Word ('J', -cut.offsetY / 2.0).End();
    out.Motion ("G00").Word ('Z', c.returnLevel).End();
    return out.Full() ? 0 : 1;
}

//==============================================================================
int GenCycleFaceCode (CycleProgramWriter& out, const CycleCls& c)
{
    if (! LevelsDefined (c))
    {
        out.Plain ("ERROR");
        return 0;
    }

    out.Plain ("M73");
    WriteCycleModalLine (out, "G21 G90 G91.1 G94", c.cancelDiameterMode, c.cancelPolarMode);
    if (Defined (c.feed) && c.feed > 0.0)
        out.Code ("").Word ('F', c.feed).End();

    double allowance = Defined (c.allowance) ? c.allowance : 0.0;
    bool several = false;
    double k = 0.0;
    double level = c.bottomLevel;
    double floor = c.bottomLevel;
    double safe = std::min (c.returnLevel, c.rLevel);

    if (Defined (c.levelStep) && c.levelStep > 0.0)
    {
        // Equal steps down to the floor above the allowance.
        k = c.levelStep;
        const double n = std::ceil ((c.rLevel - (c.bottomLevel + allowance)) / k - 1e-13);
        if (n > 0.0)
            k = (c.rLevel - c.bottomLevel - allowance) / n;
        if (k >= allowance)
            floor = c.bottomLevel + allowance;
        else
            allowance = 0.0;
        several = true;
        level = c.rLevel;
        safe = std::min (c.returnLevel, c.rLevel + k);
    }

    const double cx = c.hole.Get (0), cy = c.hole.Get (1);
    const double w = c.width, h = c.height, r = c.toolRadius, p = c.stepover;
    const double xStart = cx - w / 2.0 - 1.5 * r;
    const double yStart = cy + h / 2.0 + r - p;
    const double xLeft = cx - w / 2.0 - 1.1 * r;
    const double xRight = cx + w / 2.0 + 1.1 * r;
    const double yEnd = cy - h / 2.0 + r;

    out.Motion ("G00").Word ('X', xStart).Word ('Y', yStart).End();
    out.Motion ("G00").Word ('Z', safe).End();
    double y = yStart;
    bool last = false;

    while (! out.Full())
    {
        if (last)
            several = false;    // the floor was cut again; this level is the final one

        const double next = level - k;
        if (next >= floor)
            level = next;
        else
        {
            level = floor;
            allowance = 0.0;
            last = true;
        }

        if (level < safe)
            out.Motion ("G00").Word ('Z', level).End();

        // Rows left to right and back, joined by half circles at the ends.
        out.Motion ("G01").Word ('X', xRight).End();
        while (y >= yEnd && ! out.Full())
        {
            y -= p;
            out.Motion ("G02").Word ('Y', y).Word ('J', -p / 2.0).End();
            out.Motion ("G01").Word ('X', xLeft).End();
            if (y < yEnd)
                break;
            y -= p;
            out.Motion ("G03").Word ('Y', y).Word ('J', -p / 2.0).End();
            out.Motion ("G01").Word ('X', xRight).End();
            if (y < yEnd)
                break;
        }
        out.Motion ("G00").Word ('Z', safe).End();

        if (! several)
            break;
        if (level < safe)
        {
            out.Motion ("G00").Word ('X', xStart).Word ('Y', yStart).End();
            y = yStart;
        }
        if (level <= c.bottomLevel)
            break;
        floor = c.bottomLevel + allowance;
    }

    out.Motion ("G00").Word ('Z', c.returnLevel).End();
    return out.Full() ? 0 : 1;
}

} // namespace Interpreter
