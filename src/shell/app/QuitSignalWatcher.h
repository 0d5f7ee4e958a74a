#pragma once

#include <juce_events/juce_events.h>

/** Turns SIGTERM and SIGINT into the application's quit request, so that a
    terminated program still runs its shut-down (settings saved, threads
    stopped) and ends with exit code 0. The signal handler only sets a flag;
    a timer on the message thread sees it and asks the application to quit. */
class QuitSignalWatcher : private juce::Timer
{
public:
    QuitSignalWatcher();
    ~QuitSignalWatcher() override;

private:
    void timerCallback() override;
};
