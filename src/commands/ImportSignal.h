#pragma once

#include "commands/MessageThreadSignal.h"

#include <atomic>

class LoadEndHost;
class OpenSignal;

namespace Corvantix
{
class ThreadHandler;
}

/** The end of an import: a converter's result (0 success). A failed import
    discards the program with the message "Error in import!"; a successful
    one starts the load of the imported program, whose end arrives at the
    open signal, unless a controller runs a program meanwhile or the import
    produced no lines, in which case the program is discarded silently.
    Signal may come from the converter's worker; the work runs on the
    message thread. */
class ImportSignal : public MessageThreadSignal
{
public:
    /** handler and loadEnd are what the imported program's load reports to. */
    ImportSignal (Corvantix::ThreadHandler& handler, OpenSignal& loadEnd) : handler (handler), loadEnd (loadEnd) {}

    /** null: ends are ignored (before the application installs its host). */
    void SetHost (LoadEndHost* h) noexcept { host.store (h); }

protected:
    void OnMessageThread (int result) override;

private:
    static void discard (LoadEndHost& h);

    Corvantix::ThreadHandler& handler;
    OpenSignal& loadEnd;
    std::atomic<LoadEndHost*> host { nullptr };
};
