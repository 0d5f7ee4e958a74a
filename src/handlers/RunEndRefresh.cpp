/*
 * Keeps the two references behind one shared pointer whose weak copies travel through the posted
 * call and each timer step, so destroying the object ends the chain wherever it stands.
 */
#include "handlers/RunEndRefresh.h"

#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"

#include <juce_events/juce_events.h>

RunEndRefresh::RunEndRefresh (CommandsCls& commands, CommandStateSource& facts)
    : targets (std::make_shared<Targets> (Targets { commands, facts }))
{
}

RunEndRefresh::~RunEndRefresh() = default;

std::function<void()> RunEndRefresh::Callback() const
{
    std::weak_ptr<Targets> weak = targets;
    return [weak] {
        // Without a message manager there is no thread to post to, so the end is dropped.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;
        juce::MessageManager::callAsync ([weak] { poll (weak, maxPolls); });
    };
}

void RunEndRefresh::poll (std::weak_ptr<Targets> weak, int pollsLeft)
{
    // Runs on the message thread, where the owner is destroyed too: a target
    // found here stays for the whole call.
    const auto t = weak.lock();
    if (t == nullptr)
        return;
    // At 0 the running test is skipped and the refresh starts regardless.
    if (pollsLeft > 0 && IsControllerRunning (t->facts))
    {
        juce::Timer::callAfterDelay (pollIntervalMs, [weak, pollsLeft] { poll (weak, pollsLeft - 1); });
        return;
    }
    t->commands.StartRefreshTimer();
}
