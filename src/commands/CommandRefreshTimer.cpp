/*
 * Repeats the owner's refresh at each tick until RefreshAllStates returns true, which stops the
 * timer.
 */
#include "commands/CommandRefreshTimer.h"

#include "commands/CommandsCls.h"

CommandRefreshTimer::CommandRefreshTimer (CommandsCls& o)
    : owner (o)
{
}

CommandRefreshTimer::~CommandRefreshTimer()
{
    // A tick after destruction would call Fire on a dead object.
    stopTimer();
}

void CommandRefreshTimer::Start()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && ! mm->hasStopMessageBeenSent())
        startTimer (intervalMs);
}

void CommandRefreshTimer::Fire()
{
    if (owner.RefreshAllStates())
        stopTimer();
}
