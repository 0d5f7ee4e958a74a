#pragma once

#include <functional>
#include <memory>

class CommandsCls;
class CommandStateSource;

/** The completion of the runs the handlers start (programs, code texts,
    scripts): when the motion engine reports the end from its thread, the
    menus and toolbar buttons are brought up to date on the message thread
    once the controller has finished too. The controller may still drain its
    buffer for a moment after the engine's end; it is asked again every
    10 ms, at most 27 times, without holding up the message thread, and then
    the command refresh timer is started.

    A callback that arrives after the object is gone does nothing. */
class RunEndRefresh
{
public:
    static constexpr int pollIntervalMs = 10;
    static constexpr int maxPolls = 27;

    RunEndRefresh (CommandsCls& commands, CommandStateSource& facts);
    ~RunEndRefresh();

    RunEndRefresh (const RunEndRefresh&) = delete;
    RunEndRefresh& operator= (const RunEndRefresh&) = delete;

    /** The callback to hand to the engine's start; any thread may call it, once. */
    std::function<void()> Callback() const;

private:
    struct Targets
    {
        CommandsCls& commands;
        CommandStateSource& facts;
    };
    static void poll (std::weak_ptr<Targets> targets, int pollsLeft);

    std::shared_ptr<Targets> targets;
};
