/*
 * Carries API calls over to the message thread and limits how long the caller waits.
 * CallOnMessageThread posts a function, while ExecuteCommand goes through ExecuteAndWait to the
 * command table. Both put result and event in shared memory, so work that ends late still has a
 * valid place to write. Tickets that timed out are parked in a list, which is swept on each new
 * execution.
 */
#include "commands/api/ApiContext.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandsCls.h"
#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"

#include <algorithm>
#include <cmath>

ApiContext MyApi;

// The event is manual-reset: once signalled it stays so, and sweepAbandoned can poll it
// repeatedly.
struct ApiContext::Ticket
{
    bool result = false;
    juce::WaitableEvent done { true };
};

ApiContext::ApiContext() = default;

ApiContext::~ApiContext() = default;

void ApiContext::AttachCommands (CommandsCls* newCommands, CommandStateSource* newFacts) noexcept
{
    // The facts go first, so on attaching, a thread that sees the new table also finds its facts.
    facts.store (newFacts);
    commands.store (newCommands);
}

bool ApiContext::IsStarted() noexcept
{
    return MyGlobals.initialised.load();
}

std::string ApiContext::FormatFixed (double value)
{
    if (std::isnan (value))
        return std::signbit (value) ? "-nan" : "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";
    return Corvantix::FormatDouble (value, 6, false);
}

Corvantix::ExpressionUtils::Evaluator& ApiContext::GetEvaluator()
{
    if (auto* e = MyGlobals.program.GetExpressionEvaluator())
        return *e;
    return ownEvaluator;
}

int ApiContext::CallOnMessageThread (std::function<int()> work, int failValue)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return failValue;
    // Posting and waiting here would block the very thread that has to run the work.
    if (manager->isThisTheMessageThread())
        return work();

    struct Call
    {
        std::function<int()> work;
        std::atomic<int> result { 0 };
        juce::WaitableEvent done { true };
    };
    auto call = std::make_shared<Call>();
    call->work = std::move (work);
    const bool posted = juce::MessageManager::callAsync ([call] {
        // The result is stored before the signal, so a caller that wakes up reads the finished
        // value.
        call->result.store (call->work());
        call->done.signal();
    });
    if (! posted || ! call->done.wait (callTimeoutMs))
        return failValue;
    return call->result.load();
}

bool ApiContext::ExecuteCommand (CommandID id, CommandArgsStruct* args)
{
    auto* table = commands.load();
    if (table == nullptr)
    {
        // The caller has given up ownership of args, so it is freed even when no table can take
        // it.
        delete args;
        return false;
    }
    return ExecuteAndWait ([table, id, args] (bool& result, juce::WaitableEvent* done) {
        table->ExecuteCommandASync (id, args, result, done);
    });
}

bool ApiContext::ExecuteAndWait (const AsyncStart& start, bool* timedOut)
{
    sweepAbandoned();
    auto ticket = std::make_shared<Ticket>();
    start (ticket->result, &ticket->done);
    const bool ended = ticket->done.wait (callTimeoutMs);
    if (timedOut != nullptr)
        *timedOut = ! ended;
    if (ended)
        return ticket->result;

    // The execution still owns the ticket's fields; keep them until it ends.
    std::lock_guard<std::mutex> lock (abandonedLock);
    abandoned.push_back (std::move (ticket));
    return false;
}

void ApiContext::sweepAbandoned()
{
    std::lock_guard<std::mutex> lock (abandonedLock);
    abandoned.erase (std::remove_if (abandoned.begin(), abandoned.end(),
                                     [] (const std::shared_ptr<Ticket>& t) { return t->done.wait (0); }),
                     abandoned.end());
}

int ApiContext::GetAbandonedCount()
{
    // The sweep takes abandonedLock itself and must finish before the lock below, as std::mutex is
    // not recursive.
    sweepAbandoned();
    std::lock_guard<std::mutex> lock (abandonedLock);
    return static_cast<int> (abandoned.size());
}
