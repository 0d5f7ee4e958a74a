#pragma once

#include <csignal>
#include <cstddef>
#include <memory>

namespace Corvantix
{

/** The handler of the fatal signals (segmentation fault, bus error, illegal
    instruction, floating-point exception, abort): it writes "Crash:" with the
    signal number and the stack backtrace to the standard error and ends the
    process with the signal's default action.

    Inside the handler only async-signal-safe calls are made (write, the
    backtrace functions primed at installation, signal, raise, _exit): no
    allocation, no lock, no log queue, no shut-down sequence and no settings
    save. A crashed process therefore never rewrites Settings.settings; the
    last good file stays for the next start. The handler runs on an alternate
    stack, so a stack overflow is reported too.

    One instance, installed once by the application's entry; it must outlive
    the process's last thread (a global or a leaked object). */
class CrashHandler
{
public:
    CrashHandler();
    ~CrashHandler();

    CrashHandler (const CrashHandler&) = delete;
    CrashHandler& operator= (const CrashHandler&) = delete;

    /** Installs the handler for the fatal signals; false when sigaction failed. */
    bool Install();

    /** Writes the report of signal to fd (async-signal-safe). */
    static void WriteReport (int fd, int signal) noexcept;

private:
    static void handle (int signal) noexcept;

    std::unique_ptr<char[]> altStack;
    size_t altStackSize;
};

} // namespace Corvantix
