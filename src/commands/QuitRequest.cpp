/*
 * Runs a quit callback on the message thread, directly or through a posted call with a bounded
 * wait.
 */
#include "commands/QuitRequest.h"

#include <juce_events/juce_events.h>

#include <memory>

bool QuitRequest::Post (std::function<void()> quit, int waitMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        quit();
        return true;
    }

    auto ran = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([ran, quit = std::move (quit)]
    {
        quit();
        ran->signal();
    });
    // A time-out does not cancel the posted call; quit may still run later.
    return ran->wait (waitMs);
}

void QuitRequest::QuitApplication()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
