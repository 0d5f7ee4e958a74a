/*
 * Computes the spindle signal in two steps: the requested speed is limited and turned into a
 * ratio, then the configured mode turns that ratio into frequency and duty. Without a valid speed
 * range, speed and ratio stay 0.
 */
#include "controllers/SpindleOutput.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int modePwm = 1;
constexpr int modeRcPulse = 2;
constexpr double rcFrequencyHz = 50.0;
constexpr double rcPercentPerMicrosecond = 1.0 / 200.0;    // of a 20 ms period
constexpr double microsecondsPerSecond = 1000000.0;
constexpr double squareDuty = 50.0;
} // namespace

SpindleOutput SpindleOutput::Compute (const SettingsStruct& s, bool on, double speedRpm, double factor)
{
    SpindleOutput out;
    double speed = std::isfinite (speedRpm) ? std::fabs (speedRpm) : 0.0;
    if (! std::isfinite (factor))
        factor = 1.0;

    const double lo = s.spindleSpeedMin;
    const double hi = s.spindleSpeedMax;
    if (hi > 0.0 && hi > lo)
    {
        // Limited before and after the override: with limits 1000 to 10000, a request of 20000 at
        // factor 0.5 gives 5000, not 10000.
        speed = std::max (std::min (speed, hi), lo);
        speed = std::max (std::min (speed * factor, hi), lo);
        out.speed = speed;
        out.ratio = (speed - lo) / (hi - lo);
    }

    if (s.spindleFreqMode == modePwm)
    {
        if (on)
        {
            out.frequencyHz = s.spindlePWMFreq;
            out.dutyPercent = out.ratio * 100.0;
        }
    }
    else if (s.spindleFreqMode == modeRcPulse)
    {
        out.frequencyHz = rcFrequencyHz;
        // With low 1000, high 2000 and ratio 0.25 the pulse is 1250 microseconds, which is 6.25
        // percent.
        out.dutyPercent = (s.spindleRCHi + (1.0 - out.ratio) * (s.spindleRCLo - s.spindleRCHi)) * rcPercentPerMicrosecond;
    }
    else if (on)
    {
        out.frequencyHz = s.spindleMinFreq + (double) (s.spindleMaxFreq - s.spindleMinFreq) * out.ratio;
        const double width = s.spindleStepWidth / microsecondsPerSecond;
        if (s.spindleStepWidth < 1)
            out.dutyPercent = squareDuty;
        else if (out.frequencyHz <= 0.0)
            out.dutyPercent = 0.0;  // no signal: the pulse has no period to fill
        else
        {
            const double halfPeriod = 0.5 / out.frequencyHz;
            // A 5 microsecond pulse at 10 kHz fills a tenth of the 50 microsecond half period,
            // giving 5 percent; wider pulses stop at a square wave.
            out.dutyPercent = width > halfPeriod ? squareDuty : width * squareDuty / halfPeriod;
        }
    }
    return out;
}
