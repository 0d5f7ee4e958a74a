#pragma once

#include <csignal>
#include <cstdint>
#include <functional>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace CorvantixTest
{
/** What a child run gave: whether the child ended by itself in time, and the
    value its body returned (its exit code). */
struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
};

/** Runs body in a forked child process whose files may grow to at most
    limitBytes (RLIMIT_FSIZE), with SIGXFSZ ignored, so that a write past the
    limit fails as a full disc does instead of ending the process. The limit
    never touches the test process itself. The child ends with _exit and the
    body's result (0 to 255), leaving the test framework and the sanitizers'
    exit work to the parent. A child still running after timeoutMs hangs and
    is ended. */
inline ChildRun RunWithFileSizeLimit (std::uint64_t limitBytes, const std::function<int()>& body,
                                      int timeoutMs = 60000)
{
    ChildRun run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;

    if (pid == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit (RLIMIT_FSIZE, &limit);
        limit.rlim_cur = (rlim_t) limitBytes;
        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            ::_exit (255);
        ::_exit (body() & 0xff);
    }

    constexpr int pollMs = 5;
    int status = 0;
    for (int waited = 0; waited <= timeoutMs; waited += pollMs)
    {
        const pid_t done = ::waitpid (pid, &status, WNOHANG);
        if (done == pid)
        {
            run.finished = WIFEXITED (status);
            run.exitCode = run.finished ? WEXITSTATUS (status) : -1;
            return run;
        }
        const timespec pause { 0, pollMs * 1000000L };
        ::nanosleep (&pause, nullptr);
    }

    ::kill (pid, SIGKILL);
    ::waitpid (pid, &status, 0);  // SIGKILL cannot be caught: the child ends now
    return run;
}
} // namespace CorvantixTest
