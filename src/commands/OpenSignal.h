#pragma once

#include "commands/MessageThreadSignal.h"

#include <atomic>
#include <string>

class LoadEndHost;

namespace Interpreter
{
class ProgramCls;
}

/** The end of a program load: the messages, log lines, views and the host
    program's open callback that follow it, by the outcome the program
    object recorded (error, aborted by the user, loaded). The code a load
    signals only adds two marks: readOnly (a load that read the file without
    simulating it) and notNewProgram (a reload of the program in place, which
    neither closes the program on failure nor tells the host). Any other
    outcome changes nothing. Signal may come from the load's worker; the
    work runs on the message thread. */
class OpenSignal : public MessageThreadSignal
{
public:
    static constexpr int readOnly = 0x4000;
    static constexpr int notNewProgram = 0x8000;

    /** The load results the end reads, taken from the program object. */
    struct Results
    {
        int outcome = 0;            ///< -1 or 0 loaded, 1 error, 2 aborted
        std::wstring fileName;
        int size = 0;               ///< of the program text
        int lineCount = 0;
        int toolCompErrors = 0;
        int lineLimitHits = 0;
        int loopLimitHits = 0;

        static Results From (const Interpreter::ProgramCls& program);
    };

    OpenSignal() = default;

    /** null: ends are ignored (before the application installs its host). */
    void SetHost (LoadEndHost* h) noexcept { host.store (h); }

protected:
    void OnMessageThread (int flags) override;

private:
    void failed (LoadEndHost& h, int flags);
    void aborted (LoadEndHost& h, int flags);
    void loaded (LoadEndHost& h, const Results& results, int flags);
    void discard (LoadEndHost& h, int flags);
    static void logWarnings (LoadEndHost& h, const Results& results);

    std::atomic<LoadEndHost*> host { nullptr };
};
