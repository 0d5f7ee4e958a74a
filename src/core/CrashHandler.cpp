#include "core/CrashHandler.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Corvantix
{
namespace
{
constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int maxFrames = 64;
constexpr size_t minAltStack = 64 * 1024;

void writeText (int fd, const char* text) noexcept
{
    size_t left = std::strlen (text);
    while (left > 0)
    {
        const ssize_t n = ::write (fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= (size_t) n;
    }
}

/** The decimal digits of value, without allocation. */
void writeNumber (int fd, int value) noexcept
{
    char digits[16];
    int i = (int) sizeof (digits) - 1;
    digits[i] = 0;
    unsigned v = value < 0 ? 0u : (unsigned) value;
    do
    {
        digits[--i] = (char) ('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 0);
    writeText (fd, digits + i);
}
}

CrashHandler::CrashHandler()
    : altStackSize (std::max<size_t> (minAltStack, (size_t) SIGSTKSZ))
{
}

CrashHandler::~CrashHandler() = default;

bool CrashHandler::Install()
{
    // The first backtrace call may load the unwinder and allocate: it is
    // made here, so that the handler's call does neither.
    void* frames[2];
    ::backtrace (frames, 2);

    if (altStack == nullptr)
    {
        altStack = std::make_unique<char[]> (altStackSize);
        stack_t ss {};
        ss.ss_sp = altStack.get();
        ss.ss_size = altStackSize;
        ::sigaltstack (&ss, nullptr);
    }

    struct sigaction action {};
    action.sa_handler = &CrashHandler::handle;
    sigemptyset (&action.sa_mask);
    // One report: a second fault inside the handler takes the default action.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    bool ok = true;
    for (const int s : fatalSignals)
        ok = ::sigaction (s, &action, nullptr) == 0 && ok;
    return ok;
}

void CrashHandler::WriteReport (int fd, int signal) noexcept
{
    writeText (fd, "Crash: signal ");
    writeNumber (fd, signal);
    writeText (fd, "\n");
    void* frames[maxFrames];
    const int n = ::backtrace (frames, maxFrames);
    ::backtrace_symbols_fd (frames, n, fd);
}

void CrashHandler::handle (int signal) noexcept
{
    WriteReport (STDERR_FILENO, signal);
    // The default action ends the process (with a core file where enabled);
    // should the signal come back blocked, the process ends anyway.
    ::signal (signal, SIG_DFL);
    sigset_t self;
    sigemptyset (&self);
    sigaddset (&self, signal);
    ::sigprocmask (SIG_UNBLOCK, &self, nullptr);
    ::raise (signal);
    ::_exit (128 + signal);
}

} // namespace Corvantix
