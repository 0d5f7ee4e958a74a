#include "MachinePauseWatch.h"

#include <juce_core/juce_core.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

MachinePauseWatch::MachinePauseWatch (double thresholdMs)
    : threshold (thresholdMs)
{
    pauses.reserve (4096);
    thread = std::thread ([this] { run(); });
}

MachinePauseWatch::~MachinePauseWatch()
{
    Stop();
}

std::vector<MachinePauseWatch::Pause> MachinePauseWatch::Stop()
{
    // The watching thread looks at the flag after every millisecond's sleep.
    stopping.store (true);
    if (thread.joinable())
        thread.join();
    return pauses;
}

void MachinePauseWatch::run()
{
    // Above every thread of the process (the engine and the simulator run at
    // real-time priorities too); without the right to it the watch still
    // runs, and then also counts its own delays.
    sched_param param {};
    // (90: above theirs, below the system's own threads at 99).
    param.sched_priority = sched_get_priority_max (SCHED_FIFO) - 9;
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);

    const timespec oneMs { 0, 1000000 };
    double previous = juce::Time::getMillisecondCounterHiRes();
    while (! stopping.load())
    {
        nanosleep (&oneMs, nullptr);
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - previous > threshold && pauses.size() < pauses.capacity())
            pauses.push_back ({ previous, now });
        previous = now;
    }
}

int MachinePauseWatch::CountWithin (const std::vector<double>& moments, const std::vector<Pause>& pauses, double afterMs)
{
    int count = 0;
    for (const double t : moments)
        for (const Pause& p : pauses)
            if (t >= p.startMs && t <= p.endMs + afterMs)
            {
                ++count;
                break;
            }
    return count;
}
