#pragma once

#include "commands/CommandID.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CommandArgsStruct;

/** The asynchronous executions of the command table on their way to the
    message thread. Each request is posted as one message-thread call; whatever
    happens to it, it ends exactly once: its argument record is deleted and its
    event signalled, after the command ran, or without running when the post
    fails, when the queue is closed at shut-down, or when the message loop goes
    and drops the posted call. Only a request that ran writes its result.

    Post may be called from any thread. Close and the destructor must be
    called on the message thread (or when no message loop runs), so that no
    request is running while the queue closes. */
class AsyncCommandQueue
{
public:
    /** How the command of a request is found. */
    enum class Lookup { byId, byName, byAlias };

    struct Request
    {
        Lookup lookup = Lookup::byId;
        CommandID id = CommandIds::none;
        std::wstring text;                      ///< name or alias for the lookups by text
        CommandArgsStruct* args = nullptr;      ///< owned by the request
        bool* result = nullptr;
        juce::WaitableEvent* event = nullptr;
    };

    /** Runs a request on the message thread and writes its result; the queue
        frees and signals afterwards. */
    using Runner = std::function<void (Request& request)>;

    explicit AsyncCommandQueue (Runner runner);
    ~AsyncCommandQueue();

    AsyncCommandQueue (const AsyncCommandQueue&) = delete;
    AsyncCommandQueue& operator= (const AsyncCommandQueue&) = delete;

    /** Posts the request to the message thread. */
    void Post (Request request);

    /** Ends every request that has not run yet without running it; requests
        posted later end at once. */
    void Close();

    /** Deletes the argument record and signals the event. */
    static void Finish (Request& request);

private:
    struct Shared;
    struct Pending;

    std::shared_ptr<Shared> shared;
};
