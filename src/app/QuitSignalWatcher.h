#pragma once

#include <juce_events/juce_events.h>

/** Turns SIGTERM and SIGINT into the application's quit request, so that a
    terminated program still runs its shut-down (settings saved, threads
    stopped) and ends with exit code 0. The signal handler only sets a flag
    and writes a byte into a pipe; the message loop watches the pipe's other
    end and, woken by it, asks the application to quit. Nothing runs while no
    signal comes. */
class QuitSignalWatcher
{
public:
    QuitSignalWatcher();
    ~QuitSignalWatcher();

    QuitSignalWatcher (const QuitSignalWatcher&) = delete;
    QuitSignalWatcher& operator= (const QuitSignalWatcher&) = delete;

private:
    void signalled();

    int readEnd = -1;
};
