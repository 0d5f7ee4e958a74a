#pragma once

#include <atomic>
#include <thread>
#include <vector>

/** Notes the moments in which the whole machine was held up: a thread of the
    highest real-time priority sleeps one millisecond at a time and records
    every wake-up that came much later than asked. Nothing in the process can
    keep it from running, so such a gap is time in which no thread of the
    process ran (the host of a virtual machine took the processors, or the
    system itself): the engine could not refill the controller then, and the
    simulator, held up too, catches the lost periods up at once when it runs
    again. A streaming benchmark counts an empty buffer in such a gap apart
    from the engine's own.

    Times are the milliseconds of juce::Time::getMillisecondCounterHiRes, the
    clock the simulator notes its empty moments in. */
class MachinePauseWatch
{
public:
    struct Pause
    {
        double startMs;     ///< the last wake-up before the gap
        double endMs;       ///< the first after it
    };

    /** Starts watching: a gap counts when a 1 ms sleep took more than thresholdMs. */
    explicit MachinePauseWatch (double thresholdMs = 3.0);
    ~MachinePauseWatch();

    MachinePauseWatch (const MachinePauseWatch&) = delete;
    MachinePauseWatch& operator= (const MachinePauseWatch&) = delete;

    /** Stops watching and answers the gaps seen, in order. */
    std::vector<Pause> Stop();

    /** How many of the moments (in order or not) lie within a gap or up to
        afterMs after its end: the time a controller buffer of that length
        needs to be filled again once the machine runs on. */
    static int CountWithin (const std::vector<double>& moments, const std::vector<Pause>& pauses, double afterMs);

private:
    void run();

    const double threshold;
    std::atomic<bool> stopping { false };
    std::vector<Pause> pauses;      ///< the watching thread's, until it has ended
    std::thread thread;
};
