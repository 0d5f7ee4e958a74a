/*
 * Checks program text by running it through an interpreter on a worker thread, with no sinks
 * attached. Start loads the text and modal state into a Run, held jointly by this object and the
 * worker, which scans the subroutines, simulates, and posts the outcome to the message thread. The
 * running flag is the gate: Start sets it, and the worker clears it and wakes Wait. Cancel merely
 * sets a flag that ThreadProgress reports; the waiting is done in join.
 */
#include "windows/CodeVerifier.h"
#include "core/TextEncoding.h"

#include "globals/MyGlobalsCls.h"
#include "core/ThreadHandler.h"
#include "interpreter/source/ProgramCls.h"

#include <juce_events/juce_events.h>

/** What one run owns: its text, state and runner, and its stop request. */
struct CodeVerifier::Run : Corvantix::ThreadHandler
{
    bool ThreadProgress (std::thread::id, double) override { return ! cancelled.load(); }

    std::atomic<bool> cancelled { false };
    Interpreter::ErrorInfoCls errors;
    Interpreter::LineListCls lines;
    Interpreter::ModalStateCls state;
    std::unique_ptr<Interpreter::InterpreterCls> runner;
};

CodeVerifier::CodeVerifier (Interpreter::ProgramCls& p) : program (p) {}

CodeVerifier::~CodeVerifier()
{
    // Expired first, so that a result already posted, or posted during the join, is dropped. The
    // join must finish before the members go, since the worker uses lock, running and ended.
    alive.reset();
    Cancel();
    join();
}

void CodeVerifier::Cancel()
{
    if (run != nullptr)
        run->cancelled.store (true);
}

bool CodeVerifier::Wait (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return ended.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return ! running.load(); });
}

void CodeVerifier::join()
{
    if (! worker.joinable())
        return;
    // The time-out only produces a log line; the join below then waits as long as it takes.
    if (! Wait (joinTimeoutMs))
        MyGlobals.LogAppend ("Verify: the check did not stop within 10 s; waiting for it", true);
    worker.join();
}

bool CodeVerifier::Start (const std::string& text, Done done)
{
    if (running.load())
        return false;
    // A finished worker stays joinable until joined, and assigning to a joinable std::thread would
    // terminate the program.
    join();

    // Everything the run reads of the loaded program is copied here, on the message thread.
    auto r = std::make_shared<Run>();
    r->lines.LoadFromMemory (text.data(), (int) text.size(), {}, true);
    r->state.CopyFrom (&program.modalState, true);
    r->state.ResetPositions();
    r->state.toolOffset.SetZero();
    r->runner = std::make_unique<Interpreter::InterpreterCls> (&r->errors);
    r->runner->SetSubsPath (program.subsPath);
    r->runner->SetModalState (&r->state, nullptr);
    r->runner->SetOptions (program.simulationOptions);
    r->runner->SetSinks (nullptr, nullptr);
    r->runner->SetLineList (&r->lines);
    r->runner->SetExpressionEvaluator (program.GetExpressionEvaluator());
    r->runner->SetBuiltInScripts (program.GetBuiltInScripts());

    run = r;
    // Set before the thread starts, otherwise a very short run could clear the flag first and
    // leave it stuck at true.
    running.store (true);
    std::weak_ptr<bool> owner = alive;
    worker = std::thread ([this, r, done = std::move (done), owner] {
        int result = r->runner->ScanSubroutines (r.get());
        // Only a scan result of -1 leads on to the simulation. At the end 0 and -1 both count as
        // no error, and a cancelled run is not reported as failed.
        if (result == -1)
            result = r->runner->Simulate (r.get());
        const bool failed = result != 0 && result != -1 && ! r->cancelled.load();
        const juce::String error = failed ? Corvantix::ExternalUtf8ToJuceString (r->errors.FormatMessage (true)) : juce::String();
        const bool cancelled = r->cancelled.load();
        {
            // Clearing the flag under the lock keeps Wait from missing the wake-up between testing
            // the flag and going to sleep.
            std::lock_guard<std::mutex> guard (lock);
            running.store (false);
        }
        ended.notify_all();
        // A cancelled run ends silently: done is not called.
        if (cancelled)
            return;
        juce::MessageManager::callAsync ([owner, done, error] {
            if (! owner.expired() && done)
                done (error);
        });
    });
    return true;
}
