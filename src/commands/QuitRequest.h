#pragma once

#include <functional>

/** The quit request of File/Exit. On the message thread quit runs at once;
    from any other thread a call holding quit and an event is posted and the
    caller waits at most waitMs for it. The event is shared with the posted
    call, so it stays valid however long the call takes to run. True when
    quit ran before the return (on the message thread always). */
class QuitRequest
{
public:
    static constexpr int defaultWaitMs = 100;

    static bool Post (std::function<void()> quit, int waitMs = defaultWaitMs);
    /** Asks the application object to quit (its systemRequestedQuit). */
    static void QuitApplication();
};
