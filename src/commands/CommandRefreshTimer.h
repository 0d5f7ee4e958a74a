#pragma once

#include <juce_events/juce_events.h>

class CommandsCls;

/** The command table's one-shot refresh: armed for 100 ms after nearly every
    change of state (a new arming starts the countdown again), it recomputes
    every command's state and refreshes the toolbars once the user interface
    is ready, then stops; while the UI is not ready it tries again every
    100 ms. Starting it is safe from any thread; the callback runs on the
    message thread. Without a message loop (tools, tests) it is not started:
    nothing could call it, and a framework timer started then would stay
    dead for the rest of the process. */
class CommandRefreshTimer : private juce::Timer
{
public:
    static constexpr int intervalMs = 100;

    explicit CommandRefreshTimer (CommandsCls& owner);
    ~CommandRefreshTimer() override;

    void Start();
    void Stop() { stopTimer(); }
    bool IsRunning() const noexcept { return isTimerRunning(); }

    /** The timer's callback, callable directly (tests without a message loop). */
    void Fire();

private:
    void timerCallback() override { Fire(); }

    CommandsCls& owner;
};
