#pragma once

#include "commands/CommandID.h"
#include "commands/api/ApiHost.h"
#include "core/Poly.h"
#include "expression/Evaluator.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CommandsCls;
class CommandStateSource;
struct CommandArgsStruct;

/** What the in-process API operations (ApiOperations.h) work with besides the
    global object: the command table and its state facts, the host of the
    parts above the commands (ApiHost), the point list of scripts, the
    expression evaluator used when the program has none, and the static
    result texts of the four identity operations.

    The application attaches the command table when it has built it and
    detaches it before destroying it. The object also carries out the two
    kinds of call that must reach the message thread: a posted piece of work
    and a command execution. Both wait at most callTimeoutMs and answer the
    failure value when that passes or when the call cannot be posted (no
    message loop, shut-down); a late finish then lands in memory the waiting
    call no longer owns but that stays alive, never on the caller's stack.

    Any thread; the attached pointers are atomics. */
class ApiContext
{
public:
    /** The longest a caller waits for the message thread. */
    static constexpr int callTimeoutMs = 10000;

    ApiContext();
    ~ApiContext();

    ApiContext (const ApiContext&) = delete;
    ApiContext& operator= (const ApiContext&) = delete;

    void AttachCommands (CommandsCls* commands, CommandStateSource* facts) noexcept;
    CommandsCls* GetCommands() const noexcept { return commands.load(); }
    CommandStateSource* GetFacts() const noexcept { return facts.load(); }

    /** Installs the host (null restores the defaults). The caller keeps ownership. */
    void SetHost (ApiHost* newHost) noexcept { host.store (newHost != nullptr ? newHost : &defaultHost); }
    ApiHost& GetHost() const noexcept { return *host.load(); }

    /** Start-up has completed and shut-down has not begun (MyGlobalsCls). */
    static bool IsStarted() noexcept;

    /** Runs work on the message thread (directly when already there) and
        returns its result; failValue when it could not run in time. work must
        own what it uses: it may run after the caller has given up. */
    int CallOnMessageThread (std::function<int()> work, int failValue);

    /** Executes the command through the asynchronous execution and waits; its
        truth result, false for an unknown id, no command table, a time-out.
        args is handed over in every case. */
    bool ExecuteCommand (CommandID id, CommandArgsStruct* args);

    /** One asynchronous execution of the command table: start hands the
        result flag and the event to one of CommandsCls's ...ASync calls. */
    using AsyncStart = std::function<void (bool& result, juce::WaitableEvent* done)>;
    /** Runs start and waits at most callTimeoutMs for the event; the truth
        result, false after a time-out (the flag and the event then stay
        alive until the execution has ended); timedOut, when given, tells
        which. */
    bool ExecuteAndWait (const AsyncStart& start, bool* timedOut = nullptr);

    /** A number as "%f" writes it in the C locale, whatever the process's
        locale: six decimals, and "nan", "inf" or "-inf" when not finite. */
    static std::string FormatFixed (double value);

    /** The expression evaluator of the program, or this object's own. */
    Corvantix::ExpressionUtils::Evaluator& GetEvaluator();

    std::mutex pointsLock;
    Corvantix::Poly pointList;

    /** The static result texts: each is overwritten by every call of its operation. */
    struct StaticTexts
    {
        std::string version, profileName, profilePath, description;
        std::wstring versionW, profileNameW, profilePathW, descriptionW;
    };
    StaticTexts inProcess;
    StaticTexts overPipe;

    /** Executions that timed out and may still finish; freed once they have. */
    int GetAbandonedCount();

private:
    struct Ticket;
    void sweepAbandoned();

    std::atomic<CommandsCls*> commands { nullptr };
    std::atomic<CommandStateSource*> facts { nullptr };
    ApiHost defaultHost;
    std::atomic<ApiHost*> host { &defaultHost };
    Corvantix::ExpressionUtils::Evaluator ownEvaluator;

    std::mutex abandonedLock;
    std::vector<std::shared_ptr<Ticket>> abandoned;
};

/** The one context of the programming interfaces. */
extern ApiContext MyApi;
