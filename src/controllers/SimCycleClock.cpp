/*
 * Turns elapsed wall time into whole simulator periods; with period 10, a look 35 ms after the
 * reference returns 3 and leaves 5 ms for later.
 */
#include "controllers/SimCycleClock.h"

int64_t SimCycleClock::Advance (uint64_t nowMs, uint32_t periodMs) noexcept
{
    if (periodMs < 1)
        periodMs = 1;

    if (! started || periodMs != period)
    {
        started = true;
        period = periodMs;
        reference = nowMs;
        accounted = 0;
    }

    if (nowMs < reference + accounted)
        return 0;
    const uint64_t elapsed = nowMs - reference - accounted;
    // Exactly one period still yields 0.
    if (elapsed <= period)
        return 0;

    const uint64_t n = elapsed / period;
    accounted += n * period;
    return (int64_t) n;
}
