/*
 * Runs the work of an end directly when already on the message thread, and otherwise queues it
 * there with a weak reference.
 */
#include "commands/MessageThreadSignal.h"

#include <juce_events/juce_events.h>

MessageThreadSignal::MessageThreadSignal() : self (std::make_shared<MessageThreadSignal*> (this)) {}

MessageThreadSignal::~MessageThreadSignal() = default;

void MessageThreadSignal::Signal (int code)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        OnMessageThread (code);
        return;
    }

    std::weak_ptr<MessageThreadSignal*> target = self;
    juce::MessageManager::callAsync ([target, code]
    {
        // The lock keeps only the pointer alive, not the object; destruction on the message thread
        // rules out a race.
        if (auto alive = target.lock())
            (*alive)->OnMessageThread (code);
    });
}
