#pragma once

#include "core/StringList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** The nine event expression lists of the profile's "Expr.txt" and numbered
    expression files: what the refresh timer evaluates on every tick and at its
    start and stop, and what a program run, a stop, an emergency stop, a jog
    and another run evaluate when their moment comes.

    An expression that fails is reported through the evaluator's default
    callback (the log) and dropped from its list until the lists are loaded
    again; the other expressions of the list still run. Evaluation holds the
    read side of the lock, loading and clearing the write side, so the engine
    thread, a run's thread and the message thread may evaluate at once. The
    removal of failed expressions waits until the read side is released: two
    threads failing at the same moment never wait for each other to become
    the writer. A removal skips its list when that list changed meanwhile (it
    was reloaded, or another thread removed the same failures already); what
    happens to the other lists does not concern it. */
class ExprEventListCls
{
public:
    enum Event
    {
        loop = 0,
        onInit,
        onShutdown,
        onStart,
        onEnd,
        onStop,
        onEStop,
        onJog,
        onCmd,
        eventCount
    };

    ExprEventListCls() = default;

    /** The evaluator the lists run on; null evaluates nothing. */
    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { evaluator.store (e); }

    /** Appends the expressions of a file to the lists; false when it is no file. */
    bool LoadFile (const juce::File& file);
    /** Appends the expressions of a text in the file format. */
    void LoadText (const juce::String& text);
    void Clear();

    /** Evaluates list e: the value of its last expression, 0 when the list is
        empty or its last expression failed. */
    double RunList (Event e);

    double RunLoop() { return RunList (loop); }
    double RunOnInit() { return RunList (onInit); }
    double RunOnShutdown() { return RunList (onShutdown); }
    double RunOnStart() { return RunList (onStart); }
    double RunOnEnd() { return RunList (onEnd); }
    double RunOnStop() { return RunList (onStop); }
    double RunOnEStop() { return RunList (onEStop); }
    double RunOnJog() { return RunList (onJog); }
    double RunOnCmd() { return RunList (onCmd); }

    /** A copy of list e (tests and the system report). */
    Corvantix::StringList GetList (Event e) const;

private:
    /** The section a trimmed line beginning with '#' selects; -1 for none. */
    static int sectionOfHeader (const juce::String& line);
    void removeFailed (Event e, uint64_t generationSeen, const std::vector<int>& failed);

    mutable std::shared_mutex lock;
    std::array<Corvantix::StringList, eventCount> lists;
    /** One count per list of its loads, clears and removals, so that a late
        removal never hits a list that changed under it. */
    std::array<uint64_t, eventCount> generations {};
    std::atomic<Corvantix::ExpressionUtils::Evaluator*> evaluator { nullptr };
};
