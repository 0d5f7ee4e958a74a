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
}
