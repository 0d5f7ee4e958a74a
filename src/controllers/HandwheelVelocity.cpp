/*
 * Turns pending counts into a velocity averaged over a ring of recent samples.
 */
#include "controllers/HandwheelVelocity.h"

bool HandwheelVelocity::Sample (double now, double& velocity) noexcept
{
    if (! started)
    {
        started = true;
        lastSample = now;
        return false;
    }
    const double dt = now - lastSample;
    // Pending counts and lastSample stay untouched here, so a call that comes too early loses
    // nothing.
    if (! (dt > minSampleSeconds))
        return false;

    index = (index + 1) % windowSize;
    // Swaps the oldest slot out of the running totals, which must happen before that slot is
    // overwritten.
    windowCount += pending - ring[index].count;
    windowDuration += dt - ring[index].duration;
    const double estimate = windowDuration > 0.0 ? (double) windowCount / windowDuration : 0.0;

    if (estimate != 0.0 && previousVelocity != 0.0 && (estimate > 0.0) != (previousVelocity > 0.0))
        velocity = 0.0;
    else
    {
        velocity = estimate * scale;
        previousVelocity = velocity;
    }
    ring[index] = { pending, dt };
    pending = 0;
    lastSample = now;
    return true;
}
