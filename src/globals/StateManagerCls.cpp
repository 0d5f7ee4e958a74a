/*
 * Drives the periodic work of the interface. Each tick follows the executed record, turns newly
 * active inputs into commands, runs the loop expressions, refreshes the registered items and logs
 * changed counters. Everything outside is reached through the Host, while the item list and the
 * input bindings each have their own lock, so they can be changed between ticks. Start runs the
 * expressions' initial part and Stop their shut-down part.
 */
#include "globals/StateManagerCls.h"

#include "core/AppServices.h"

#include <vector>

StateManagerCls::StateManagerCls() = default;

StateManagerCls::~StateManagerCls()
{
    // Ends only the timer; the shut-down expressions run in Stop, not here.
    stopTimer();
}

// Asks for the existing message manager rather than creating one. Without a running loop a timer
// would never fire, so Start then leaves it off.
bool StateManagerCls::hasMessageLoop()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && ! mm->hasStopMessageBeenSent();
}

//==============================================================================
void StateManagerCls::Start (int newPeriodMs)
{
    // A second Start while running only changes the period and does not run the initial
    // expressions again.
    if (! runningState.load())
        expressions.RunOnInit();
    periodMs.store (newPeriodMs);
    tickEnded.reset();
    runningState.store (true);
    if (hasMessageLoop())
        startTimer (newPeriodMs);
}

void StateManagerCls::Stop()
{
    // The exchange lets one caller through, so the shut-down expressions run once for each run,
    // however often Stop is called.
    if (! runningState.exchange (false))
        return;
    // Read before stopTimer, after which it would be false.
    const bool ticking = isTimerRunning();
    stopTimer();
    // Only a ticking timer has a last tick to wait for.
    if (ticking && ! tickEnded.wait (stopWaitMs))
        Corvantix::GetAppServices().LogAddLine ("Refresh timer: no tick ended within 1000 ms of its stop", true);
    expressions.RunOnShutdown();
}

//==============================================================================
void StateManagerCls::Register (UIState* item)
{
    if (item == nullptr)
        return;
    const juce::ScopedWriteLock guard (itemLock);
    items.addIfNotAlreadyThere (item);
}

void StateManagerCls::Unregister (UIState* item)
{
    const juce::ScopedWriteLock guard (itemLock);
    items.removeFirstMatchingValue (item);
}

void StateManagerCls::Clear()
{
    {
        const juce::ScopedWriteLock guard (itemLock);
        items.clear();
    }
    expressions.Clear();
}

int StateManagerCls::GetItemCount() const
{
    const juce::ScopedReadLock guard (itemLock);
    return items.size();
}

//==============================================================================
void StateManagerCls::ClearInputBindings()
{
    // The previous words are kept, so an input recorded there as active does not fire merely
    // because its map is bound again.
    const std::lock_guard<std::mutex> guard (bindingsLock);
    for (auto& b : bindings)
    {
        b.commands.clear();
        b.active = false;
    }
}

void StateManagerCls::bind (MapIndex map, uint32_t mask, int32_t commandId)
{
    const std::lock_guard<std::mutex> guard (bindingsLock);
    bindings[map].commands[mask] = commandId;
    bindings[map].active = true;
}

// Gives 0 for no binding. dispatchWord skips an id of 0 as well, so binding a mask to 0 switches
// it off.
int32_t StateManagerCls::find (MapIndex map, uint32_t mask) const
{
    const std::lock_guard<std::mutex> guard (bindingsLock);
    const auto it = bindings[map].commands.find (mask);
    return it != bindings[map].commands.end() ? it->second : 0;
}

void StateManagerCls::BindInput (uint32_t mask, int32_t id) { bind (inputMap, mask, id); }
void StateManagerCls::BindExtIn1 (uint32_t mask, int32_t id) { bind (extIn1Map, mask, id); }
void StateManagerCls::BindExtIn2 (uint32_t mask, int32_t id) { bind (extIn2Map, mask, id); }
int32_t StateManagerCls::FindInputBinding (uint32_t mask) const { return find (inputMap, mask); }
int32_t StateManagerCls::FindExtIn1Binding (uint32_t mask) const { return find (extIn1Map, mask); }
int32_t StateManagerCls::FindExtIn2Binding (uint32_t mask) const { return find (extIn2Map, mask); }

//==============================================================================
juce::File StateManagerCls::numberedExpressionFile (const juce::File& folder, int n)
{
    const juce::String number (n);
    const juce::File exact = folder.getChildFile ("Expr" + number + ".txt");
    if (exact.existsAsFile())
        return exact;

    // The underscore ends the number: "Expr1_" does not match "Expr12_probe.txt".
    const juce::String prefix = "Expr" + number + "_";
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const juce::String name = entry.getFile().getFileName();
        if (! name.startsWithChar ('.') && name.startsWith (prefix) && name.endsWith (".txt"))
            return entry.getFile();
    }
    return {};
}

void StateManagerCls::LoadExpressions (const juce::File& folder)
{
    expressions.Clear();
    expressions.LoadFile (folder.getChildFile ("Expr.txt"));
    // Gaps below 30 are skipped; from 30 on the first missing number ends it.
    constexpr int lastGapAllowed = 29;
    // With files 1, 5 and 31 but no 30, the first two are loaded and the loop ends at 30, so file
    // 31 is not reached.
    for (int n = 1;; ++n)
    {
        const juce::File f = numberedExpressionFile (folder, n);
        if (f != juce::File() && f.existsAsFile())
            expressions.LoadFile (f);
        else if (n > lastGapAllowed)
            break;
    }
}

//==============================================================================
void StateManagerCls::Tick()
{
    Host& h = *host.load();
    followExecutedRecord (h);
    h.UpdateDerivedPositions();
    dispatchInputs (h);

    exprWatch.Start();
    expressions.RunLoop();
    exprWatch.Stop();

    refreshItems();
    rescanMidi (h);
    logCounters (h);
    // Signalled last, because Stop waits on it for the end of a tick.
    tickEnded.signal();
}

// Showing and freeing alternate. If slot 5 has just been shown, pendingSlot is 5 and nothing
// happens while 5 executes. Once slot 6 executes, one tick frees the records before 5 and the next
// shows 6. The shown record itself is therefore not freed while it is still displayed.
void StateManagerCls::followExecutedRecord (Host& h)
{
    const int32_t executing = h.GetExecutingSlot();
    if (pendingSlot >= 0)
    {
        // The tick after the controller moved on frees what is older than
        // the shown record; the next tick then shows the new one.
        if (executing != pendingSlot)
        {
            h.ReleaseRecordsBefore (pendingSlot);
            pendingSlot = -1;
        }
    }
    else if (executing != shownSlot)
    {
        h.ShowExecutedRecord (executing);
        pendingSlot = shownSlot = executing;
    }
}

void StateManagerCls::dispatchInputs (Host& h)
{
    if (! h.IsControllerInit())
    {
        // Inputs already active at the next connection then count as new.
        const std::lock_guard<std::mutex> guard (bindingsLock);
        for (auto& b : bindings)
            b.previous = 0;
        return;
    }
    dispatchWord (h, inputMap, h.GetInputWord());
    dispatchWord (h, extIn1Map, h.GetExtInWord (0));
    dispatchWord (h, extIn2Map, h.GetExtInWord (1));
}

void StateManagerCls::dispatchWord (Host& h, MapIndex map, uint32_t word)
{
    // Ids are gathered first because bindingsLock is not recursive: a command that called
    // BindInput with it held would block on its own thread.
    std::vector<int32_t> due;
    {
        const std::lock_guard<std::mutex> guard (bindingsLock);
        auto& b = bindings[map];
        // An inactive map leaves its previous word alone, so an input that went on in the meantime
        // counts as new at the first tick after a binding is made.
        if (! b.active)
            return;
        // Only changes from 0 to 1 remain. With previous 0101 and word 0110 the result is 0010:
        // the held input does not repeat and the released one does nothing.
        const uint32_t rising = word & ~b.previous;
        b.previous = word;
        // Each binding names one input, so each newly active input is looked
        // up on its own: inputs that change in the same tick all act.
        for (int bit = 0; bit < 32; ++bit)
        {
            const uint32_t mask = 1u << bit;
            if ((rising & mask) == 0)
                continue;
            const auto it = b.commands.find (mask);
            if (it != b.commands.end() && it->second != 0)
                due.push_back (it->second);
        }
    }
    // Commands run without the lock: one may rebind the inputs.
    for (const int32_t id : due)
        dispatchBinding (h, map, id);
}

// Stop commands come first and skip every check. For the others, the main input map is the
// stricter one: it is ignored during a jog, needs the command to be enabled and waits for it to
// finish, while the two external maps only need a ready interface.
void StateManagerCls::dispatchBinding (Host& h, MapIndex map, int32_t id)
{
    const bool stopping = id == stopCommand || id == emergencyStopCommand;
    if (stopping)
    {
        // Never held back by a busy or locked interface, a jog or a dialog:
        // a waiting dialog is cancelled, then the command acts.
        if (map == inputMap && h.IsDialogShown())
            h.PressDialogButtons (false, true);
        if (map == inputMap)
            h.ExecuteCommandAndWait (id);
        else
            h.RunCommand (id);
        return;
    }

    if (map == inputMap && h.IsJogActive())
        return;
    // When the interface is not ready, one case remains: a start command on the main inputs
    // answers the dialog being shown.
    if (h.IsUIReady())
    {
        if (map != inputMap)
            h.RunCommand (id);
        else if (h.IsCommandEnabled (id))
            h.ExecuteCommandAndWait (id);
    }
    else if (map == inputMap && id == startCommand && h.IsDialogShown())
        h.PressDialogButtons (true, false);
}

void StateManagerCls::refreshItems()
{
    refreshWatch.Start();
    {
        // Held for the whole pass, so once Unregister has returned on another thread, no refresh
        // of that item is still running.
        const juce::ScopedReadLock guard (itemLock);
        for (auto* item : items)
            item->RefreshUI();
    }
    refreshWatch.Stop();
}

void StateManagerCls::rescanMidi (Host& h)
{
    // Counted before the comparison, so a limit of 10 would rescan on the eleventh tick.
    if (++midiTicks > midiRescanTicks)
    {
        midiTicks = 0;
        h.RescanMidi();
    }
}

void StateManagerCls::logCounters (Host& h)
{
    const EventCounts now = h.GetEventCounts();
    // The three arrays run in parallel, and the same index goes to IsCounterLogged, so their order
    // must match what the host expects.
    const uint32_t current[] = { now.limit, now.input, now.jog, now.errorEStop };
    uint32_t* last[] = { &lastCounts.limit, &lastCounts.input, &lastCounts.jog, &lastCounts.errorEStop };
    const char* labels[] = { "Limit Count: ", "Input Count: ", "Jog Count: ", "Error & EStop Count: " };
    for (int i = 0; i < 4; ++i)
    {
        // Tests for a difference, not an increase, so a counter that was reset is logged too.
        if (current[i] == *last[i])
            continue;
        // The last count is updated even when logging is off, so switching it on later does not
        // report old changes.
        if (h.IsCounterLogged (i))
            h.LogLine (labels[i] + juce::String ((juce::uint64) current[i]));
        *last[i] = current[i];
    }
}
