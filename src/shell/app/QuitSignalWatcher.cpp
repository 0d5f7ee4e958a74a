/*
 * Polls a flag set by the signal handler and turns it into a quit request on the message thread.
 */
#include "shell/app/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>

#include <juce_gui_basics/juce_gui_basics.h>

/** Set by the signal handler; a signal handler can reach nothing but a global. */
std::atomic<bool> quitSignalReceived { false };

namespace
{
constexpr int pollMs = 100;

extern "C" void onQuitSignal (int)
{
    quitSignalReceived.store (true);
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher()
{
    // Cleared before the handlers are installed, so an old signal is forgotten but a new one is
    // not lost.
    quitSignalReceived.store (false);
    std::signal (SIGTERM, onQuitSignal);
    std::signal (SIGINT, onQuitSignal);
    startTimer (pollMs);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();
    std::signal (SIGTERM, SIG_DFL);
    std::signal (SIGINT, SIG_DFL);
}

void QuitSignalWatcher::timerCallback()
{
    // Reads and clears in one step, so several signals between two polls make one request.
    if (! quitSignalReceived.exchange (false))
        return;
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
