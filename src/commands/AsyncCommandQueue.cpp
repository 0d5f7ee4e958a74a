#include "commands/AsyncCommandQueue.h"

#include "commands/CommandArgsStruct.h"

#include <algorithm>
#include <atomic>

struct AsyncCommandQueue::Shared
{
    std::mutex lock;
    Runner runner;                              ///< empty once closed
    std::vector<std::weak_ptr<Pending>> pending;
};

/** One posted request. The posted call holds the only strong reference, so
    when the message loop drops the call unrun, the destructor ends the request. */
struct AsyncCommandQueue::Pending
{
    Pending (std::shared_ptr<Shared> s, Request r) : shared (std::move (s)), request (std::move (r)) {}
    ~Pending() { EndWithoutRunning(); }

    /** True for the one caller that may end the request. */
    bool Claim() noexcept { return ! ended.exchange (true); }

    void EndWithoutRunning()
    {
        if (Claim())
            Finish (request);
    }

    void Deliver()
    {
        Runner runner;
        {
            const std::lock_guard<std::mutex> guard (shared->lock);
            runner = shared->runner;
        }
        if (! Claim())
            return;
        if (runner)
            runner (request);
        Finish (request);
    }

    std::shared_ptr<Shared> shared;
    Request request;
    std::atomic<bool> ended { false };
};

AsyncCommandQueue::AsyncCommandQueue (Runner runner)
    : shared (std::make_shared<Shared>())
{
    shared->runner = std::move (runner);
}

AsyncCommandQueue::~AsyncCommandQueue()
{
    Close();
}

void AsyncCommandQueue::Finish (Request& request)
{
    delete request.args;
    request.args = nullptr;
    if (auto* e = request.event)
    {
        request.event = nullptr;
        e->signal();
    }
}

void AsyncCommandQueue::Post (Request request)
{
    auto pending = std::make_shared<Pending> (shared, std::move (request));
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        if (! shared->runner)
            return;     // closed: the request ends when pending goes
        auto& list = shared->pending;
        list.erase (std::remove_if (list.begin(), list.end(), [] (const auto& w) { return w.expired(); }), list.end());
        list.push_back (pending);
    }

    // A failed post destroys the call, and with it the last reference.
    juce::MessageManager::callAsync ([pending] { pending->Deliver(); });
}

void AsyncCommandQueue::Close()
{
    std::vector<std::weak_ptr<Pending>> left;
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        shared->runner = nullptr;
        left.swap (shared->pending);
    }
    for (auto& w : left)
        if (auto p = w.lock())
            p->EndWithoutRunning();
}
