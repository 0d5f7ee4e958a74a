#pragma once

#include "commands/api/ApiHost.h"
#include "globals/MyGlobalsCls.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace Headless
{
/** The main form of a run without a window: it keeps the status and the
    progress so that they can be read back, and is never busy. */
class FormStandIn : public MyGlobalsCls::UIHost
{
public:
    void LogUpdated() override {}
    void SetLockOverlay (bool) override {}
    bool IsModalBusy() override { return false; }
    void SetStatusText (const juce::String&, juce::WaitableEvent* done) override
    {
        if (done != nullptr)
            done->signal();
    }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double value) override { progress = value; }
    double* GetProgressValue() override { return &progress; }
    void RefreshMainWindow() override {}

private:
    double progress = 0.0;
};

/** A window that is only a flag, and a quit request that ends the dispatch loop. */
class ApiHostStandIn : public ApiHost
{
public:
    bool IsWindowVisible() override { return visible.load(); }
    bool SetWindowVisible (bool v) override
    {
        visible.store (v);
        return true;
    }
    bool HasMainWindow() override { return true; }
    bool RequestQuit() override
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->stopDispatchLoop();
        return true;
    }

private:
    std::atomic<bool> visible { true };
};
} // namespace Headless
