#pragma once

#include "commands/api/ApiHost.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace Headless
{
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
