#pragma once

#include <cstdint>

/** The simulator's real-time accounting: how many cycle periods have passed
    since the last look, so that the simulated controller executes one queued
    command per period of real time however irregularly its thread wakes.

    Time that has passed is counted against a reference; only whole periods
    beyond the first are handed out, and they are added to what has been
    accounted, so a thread that was held up (a dwell) gets the missed periods
    at once on its next look. A new period, or a restart after the thread slept
    while idle, starts counting afresh. Plain value object, one thread. */
class SimCycleClock
{
public:
    /** Forgets everything; the next Advance starts a new reference. */
    void Restart() noexcept { started = false; }

    /** The number of periods to process now (milliseconds, periodMs at least 1).
        A look that finds no more than one period unaccounted processes none. */
    int64_t Advance (uint64_t nowMs, uint32_t periodMs) noexcept;

private:
    bool started = false;
    uint32_t period = 0;
    uint64_t reference = 0;
    uint64_t accounted = 0;
};
