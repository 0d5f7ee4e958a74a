#pragma once

namespace juce
{
class Thread;
}

namespace Corvantix
{
/** Asks a framework thread to stop (the exit flag and a wake-up of its
    wait), then waits at most timeoutMs for it to end. The thread is never
    killed: when it has not ended in time, a line naming it goes to the log and
    the answer is false, and the thread is left to end by itself. True when
    the thread is not running (any more). */
bool StopJuceThread (juce::Thread& thread, int timeoutMs);

/** Starts a thread that must keep time (the motion engine feeding the
    controller, the simulator running its buffer) with the system's real-time
    round-robin scheduling at priority 0 to 10, so that a loaded machine does
    not leave it waiting for milliseconds; where the process may not use
    real-time scheduling, it starts at the highest normal priority. True when
    it runs in real time. */
bool StartTimeCriticalThread (juce::Thread& thread, int priority);
}
