#pragma once

#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlannerMath
{
/** How fast a part of the path may speed up (or slow down) as a function of
    the highest speed it runs at. On a curve the centripetal acceleration v²/R
    takes its share of each limit, so the lower the speed the more is left for
    the tangential acceleration: sqrt(B² − (α·w)²) for a budget B, with w the
    squared speed and α what turns w into the centripetal acceleration. The
    rate is the least of a constant and of such curve terms, and holds for
    every speed up to the one it is taken at.

    A part that has to change its speed over a length L from w0 reaches at most
    the w at which w = w0 + 2·L·At(w): running it at the constant rate At(w)
    gets there, and the rate is sound all the way since no speed in between is
    higher. Each term gives its own such w in closed form, and the least of
    them is the answer, since At is the least of the terms and each side of the
    equation is monotonic in w. */
struct SpeedRate
{
    static constexpr int maxCurves = 6;
    static constexpr double none = std::numeric_limits<double>::infinity();
    /** A share of a speed limit too small to lower the limit by. */
    static constexpr double margin = 1e-9;

    static constexpr int maxTurns = 2;

    double constant = none;
    int curves = 0;
    double budget[maxCurves] = {};
    double alpha[maxCurves] = {};
    /** Turns at a junction: the rate falls from atRest at rest along a straight
        line to atSpeed at the speed the turn was taken at, and stays there above
        it (no junction runs faster than that). */
    int turns = 0;
    double turnAtRest[maxTurns] = {};
    double turnSlope[maxTurns] = {};
    double turnSpeed[maxTurns] = {};
    /** Turns across the path at a junction: sqrt(C² − D·w), the path limit C
        less the turn that grows with the speed, level above the speed the
        turn was taken at. */
    int arcs = 0;
    double arcBudget[maxTurns] = {};
    double arcRate[maxTurns] = {};
    double arcSpeed[maxTurns] = {};

    /** No limit at any speed; the terms' values are left as they are, unread. */
    void Reset() noexcept
    {
        constant = none;
        curves = turns = arcs = 0;
    }

    void Lower (double limit) noexcept { constant = std::min (constant, limit); }

    void AddCurve (double b, double a) noexcept
    {
        if (! (b < none))
            return;
        if (a <= 0.0)
        {
            Lower (b);
            return;
        }
        if (curves == maxCurves)
        {
            // No room: the last term takes both, the lower budget with the
            // faster growing centripetal part, which is below each of them.
            budget[curves - 1] = std::min (budget[curves - 1], b);
            alpha[curves - 1] = std::max (alpha[curves - 1], a);
            return;
        }
        budget[curves] = b;
        alpha[curves] = a;
        ++curves;
    }

    /** A turn that leaves atRest at rest and atSpeed at the given speed, the
        least of a set of lines and circle arcs in the speed and so never below
        the straight line between those two points up to that speed. */
    void AddTurn (double atRest, double atSpeed, double speed) noexcept
    {
        if (! (atSpeed < none))
            return;
        if (! (speed > 0.0) || ! (atRest < none) || atRest <= atSpeed || turns == maxTurns)
        {
            Lower (atSpeed);
            return;
        }
        turnAtRest[turns] = atRest;
        turnSlope[turns] = (atRest - atSpeed) / speed;
        turnSpeed[turns] = speed;
        ++turns;
    }

    /** A turn across the path: sqrt(budget² − rate·w) up to the speed it was
        taken at, level above it. */
    void AddTurnAcross (double budget, double rate, double speed) noexcept
    {
        if (! (budget < none))
            return;
        if (! (speed > 0.0) || ! (rate > 0.0) || arcs == maxTurns)
        {
            Lower (SafeSqrt (budget * budget - rate * speed * speed));
            return;
        }
        arcBudget[arcs] = budget;
        arcRate[arcs] = rate;
        arcSpeed[arcs] = speed;
        ++arcs;
    }

    /** A rate taken from this one when the speed is scaled: the part runs at
        speed/scale where the timing speed is speed, and its rate is given in
        the timing length, scale times its own (a group's share of a move). */
    void AddScaled (const SpeedRate& part, double scale) noexcept
    {
        Lower (scale * part.constant);
        for (int i = 0; i < part.curves; ++i)
            AddCurve (scale * part.budget[i], part.alpha[i] / scale);
        for (int i = 0; i < part.turns; ++i)
        {
            const double speed = scale * part.turnSpeed[i], atRest = scale * part.turnAtRest[i];
            AddTurn (atRest, atRest - part.turnSlope[i] * speed, speed);
        }
        for (int i = 0; i < part.arcs; ++i)
            AddTurnAcross (scale * part.arcBudget[i], part.arcRate[i], scale * part.arcSpeed[i]);
    }

    bool DependsOnSpeed() const noexcept { return curves > 0 || turns > 0 || arcs > 0; }

    /** The rate when the squared speed is at most w (0 where a curve alone
        takes all of a budget). */
    double At (double w) const noexcept
    {
        double r = constant;
        for (int i = 0; i < curves; ++i)
        {
            const double c = alpha[i] * w;
            r = std::min (r, SafeSqrt (budget[i] * budget[i] - c * c));
        }
        const double v = SafeSqrt (w);
        for (int i = 0; i < turns; ++i)
            r = std::min (r, std::max (0.0, turnAtRest[i] - turnSlope[i] * std::min (v, turnSpeed[i])));
        for (int i = 0; i < arcs; ++i)
        {
            const double top = std::min (w, arcSpeed[i] * arcSpeed[i]);
            r = std::min (r, SafeSqrt (arcBudget[i] * arcBudget[i] - arcRate[i] * top));
        }
        return r;
    }

    /** The highest squared speed reached from w0 over the length L at a rate
        taken at that speed; w0 where a curve leaves no rate at w0 already. */
    double Reach (double w0, double length) const noexcept
    {
        const double d = 2.0 * length;
        double w = constant < none ? w0 + d * constant : none;
        for (int i = 0; i < curves; ++i)
        {
            // (w − w0)² = d²·(B² − α²w²), the root at or above w0.
            const double b = budget[i], a = alpha[i];
            const double under = b * b - a * a * w0 * w0 + d * d * a * a * b * b;
            if (a * w0 >= b || under <= 0.0)
                return w0;
            w = std::min (w, (w0 + d * std::sqrt (under)) / (1.0 + d * d * a * a));
        }
        for (int i = 0; i < turns; ++i)
        {
            // u² = w0 + d·(r0 − s·u) while u is below the turn's speed, and
            // w0 + d·(the rate at that speed) above it.
            const double r0 = turnAtRest[i], slope = turnSlope[i], top = turnSpeed[i];
            const double u0 = SafeSqrt (w0);
            if (r0 - slope * std::min (u0, top) <= 0.0)
                return w0;
            const double p = d * slope;
            const double u = 0.5 * (-p + std::sqrt (p * p + 4.0 * (w0 + d * r0)));
            w = std::min (w, u <= top ? u * u : w0 + d * (r0 - slope * top));
        }
        for (int i = 0; i < arcs; ++i)
        {
            // (w − w0)² = d²·(C² − D·w) while w is below the turn's speed, and
            // w0 + d·(the rate at that speed) above it.
            const double c2 = arcBudget[i] * arcBudget[i], rate = arcRate[i], top = arcSpeed[i] * arcSpeed[i];
            if (c2 - rate * std::min (w0, top) <= 0.0)
                return w0;
            const double dd = d * d * rate;
            const double root = 0.5 * (2.0 * w0 - dd + std::sqrt (dd * dd + 4.0 * d * d * (c2 - w0 * rate)));
            w = std::min (w, root <= top ? root : w0 + d * SafeSqrt (c2 - rate * top));
        }
        return std::max (w, w0);
    }
};
}
