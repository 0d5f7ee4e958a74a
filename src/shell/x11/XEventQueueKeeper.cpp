// Built without the part's precompiled header: the framework's X11 view (its
// display connection) is declared only when the module header is read with
// the X headers, which the precompiled header leaves out.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "shell/x11/XEventQueueKeeper.h"

#include <atomic>
#include <thread>

namespace
{
using AfterFunction = int (*) (::Display*);
}

struct XEventQueueKeeper::Hook final : private juce::AsyncUpdater
{
    ::Display* display = nullptr;
    AfterFunction previous = nullptr;

    /** The live hook, read by the after-function on any thread; the count
        says how many such calls are under way, so that the hook is freed
        only once none can still reach it. */
    static std::atomic<Hook*> current;
    static std::atomic<int> callsUnderWay;

    static int AfterRequest (::Display* d)
    {
        callsUnderWay.fetch_add (1, std::memory_order_acq_rel);
        AfterFunction chained = nullptr;
        if (auto* hook = current.load (std::memory_order_acquire); hook != nullptr && hook->display == d)
        {
            chained = hook->previous;
            // QLength reads the queue's count: no request, no lock.
            if (QLength (d) > 0)
                hook->triggerAsyncUpdate();
        }
        callsUnderWay.fetch_sub (1, std::memory_order_acq_rel);
        return chained != nullptr ? chained (d) : 0;
    }

    void handleAsyncUpdate() override
    {
        // The framework's connection handler takes every queued event,
        // exactly as when the socket turns readable.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    }

    bool Install()
    {
        // Opens the framework's connection when nothing has opened it yet.
        auto* system = juce::XWindowSystem::getInstance();
        if (system == nullptr || system->getDisplay() == nullptr)
            return false;
        display = system->getDisplay();
        Hook* none = nullptr;
        if (! current.compare_exchange_strong (none, this))
            return false; // one keeper per process
        XLockDisplay (display);
        previous = XSetAfterFunction (display, &Hook::AfterRequest);
        XUnlockDisplay (display);
        // Events that were queued before the hook existed.
        if (QLength (display) > 0)
            triggerAsyncUpdate();
        return true;
    }

    ~Hook() override
    {
        if (current.load() != this)
            return;
        XLockDisplay (display);
        XSetAfterFunction (display, previous);
        XUnlockDisplay (display);
        current.store (nullptr, std::memory_order_release);
        // A call on another thread may still be inside AfterRequest with this
        // hook; it ends within a few instructions.
        while (callsUnderWay.load (std::memory_order_acquire) != 0)
            std::this_thread::yield();
        cancelPendingUpdate();
    }
};

std::atomic<XEventQueueKeeper::Hook*> XEventQueueKeeper::Hook::current { nullptr };
std::atomic<int> XEventQueueKeeper::Hook::callsUnderWay { 0 };

XEventQueueKeeper::XEventQueueKeeper()
    : hook (std::make_unique<Hook>())
{
    if (! hook->Install())
        hook.reset();
}

XEventQueueKeeper::~XEventQueueKeeper() = default;
