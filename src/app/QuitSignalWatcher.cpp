#include "app/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Set by the signal handler; a signal handler can reach nothing but a global. */
std::atomic<bool> quitSignalReceived { false };

namespace
{
/** The pipe's end the handler writes to (-1: none). */
std::atomic<int> quitSignalPipe { -1 };

extern "C" void onQuitSignal (int)
{
    quitSignalReceived.store (true);
    // write is safe in a signal handler; a full pipe already holds a wake-up.
    if (const int fd = quitSignalPipe.load(); fd >= 0)
    {
        const char byte = 'q';
        [[maybe_unused]] const ssize_t written = ::write (fd, &byte, 1);
    }
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher()
{
    quitSignalReceived.store (false);
    int ends[2] = { -1, -1 };
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        readEnd = ends[0];
        quitSignalPipe.store (ends[1]);
        juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { signalled(); });
    }
    std::signal (SIGTERM, onQuitSignal);
    std::signal (SIGINT, onQuitSignal);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    std::signal (SIGTERM, SIG_DFL);
    std::signal (SIGINT, SIG_DFL);
    if (readEnd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (quitSignalPipe.exchange (-1));
        ::close (readEnd);
    }
}

void QuitSignalWatcher::signalled()
{
    char bytes[16];
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
    {
    }
    if (! quitSignalReceived.exchange (false))
        return;
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
