/*
 * Runs whole imports through an ImportWorker and checks what reaches the target, the progress
 * handler and the end signal. Each test passes a converter to Start, waits with Wait or by
 * destroying the worker, and then compares the recorded events, progress values and signal codes
 * with the expected ones. Most converters are lambdas wrapped in a ScriptedConverter; the last
 * test runs a real DXF import. Where a test must act in the middle of an import, a Gate holds the
 * converter at a known point until it is opened or told to stop.
 */
#include "import/worker/ImportWorker.h"

#include "import/cad/DxfTestSupport.h"

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "import/worker/ImportTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace
{
/** A converter whose work step is given by the test. */
class ScriptedConverter : public ImportConverter
{
public:
    // The counter is optional. It is atomic and outlives the converter, so a test can see that the
    // worker has let go of a converter it was given.
    explicit ScriptedConverter (std::function<ImportResult (ImportJob&)> w, std::atomic<int>* destroyed = nullptr)
        : work (std::move (w)), destroyedCount (destroyed) {}
    ~ScriptedConverter() override
    {
        if (destroyedCount != nullptr)
            ++*destroyedCount;
    }
    // Only the name matters: it appears in the recorded commit event, and the scripted work does
    // not open the file.
    juce::File GetInputFile() const override { return juce::File ("/tmp/input.txt"); }
    juce::String GetFormatName() const override { return "TEST"; }
    ImportResult Convert (ImportJob& job) override { return work (job); }

private:
    std::function<ImportResult (ImportJob&)> work;
    std::atomic<int>* destroyedCount;
};

/** Records what the frame does to the program. */
class RecordingTarget : public ImportTarget
{
public:
    void ImportStarted() override { events.push_back ("started"); }
    void CloseProgram() override { events.push_back ("close"); }
    bool Commit (const juce::File& source, GCodeText& text) override
    {
        // File name and line count go into one string, so a test can compare the whole course of
        // an import as a list. Two added lines from input.txt read "commit input.txt 2".
        events.push_back ("commit " + source.getFileName().toStdString() + " " + std::to_string (text.GetLineCount()));
        return true;
    }
    void ImportEnded() override { events.push_back ("ended"); }
    std::vector<std::string> events;
};

/** Records the progress values of the handler's protocol. */
class RecordingHandler : public Corvantix::ThreadHandler
{
public:
    bool ThreadProgress (std::thread::id id, double value) override
    {
        // Values may be added by the worker's thread while the test's thread reads them. The lock
        // is held through the base call too, and since std::mutex is not recursive, that call must
        // not come back here or to Values.
        std::lock_guard<std::mutex> g (lock);
        values.push_back (value);
        // The base class still does its own work, and its answer is passed on unchanged, so
        // recording does not alter how stop requests behave.
        return Corvantix::ThreadHandler::ThreadProgress (id, value);
    }
    std::vector<double> Values()
    {
        std::lock_guard<std::mutex> g (lock);
        // Returns a copy made under the lock, which the caller can walk without holding it.
        return values;
    }

private:
    std::mutex lock;
    std::vector<double> values;
};

// Keeps every code in order, so a test sees both the result and how often the end was signalled.
// The optional hook runs inside Signal, on whichever thread delivers it, after the code has been
// stored.
class CountingSignal : public Corvantix::SignalCallback
{
public:
    void Signal (int code) override
    {
        codes.push_back (code);
        if (onSignal)
            onSignal();
    }
    std::vector<int> codes;
    std::function<void()> onSignal;
};

/** Lets a converter run until the test releases it. */
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    // The converter sets inside and the test sets open, both under the lock. Neither is ever
    // reset, so a gate serves one import.
    bool inside = false, open = false;

    void WaitInside()
    {
        std::unique_lock<std::mutex> g (lock);
        // The predicate covers a converter that arrived before this call: its notification is
        // gone, but the flag is still set.
        changed.wait (g, [this] { return inside; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> g (lock);
        open = true;
        changed.notify_all();
    }
    /** Inside the converter: reports progress until opened or told to stop. */
    ImportResult Hold (ImportJob& job)
    {
        // Output is begun before inside is set, so a test that has passed WaitInside knows the
        // import is already beyond this step.
        job.BeginOutput();
        std::unique_lock<std::mutex> g (lock);
        inside = true;
        changed.notify_all();
        while (! open)
        {
            // Progress leads into the handler's code, so it is called without the lock; otherwise
            // Open would have to wait for it.
            g.unlock();
            if (! job.Progress (0.5))
                return ImportResult::Cancelled();
            g.lock();
            // A stop request does not notify this condition variable. The timed wait makes the
            // loop ask Progress again after about 5 ms, which is how a held converter notices a
            // cancel.
            changed.wait_for (g, std::chrono::milliseconds (5));
        }
        job.GetOutput().AddLine ("%");
        return ImportResult::Success();
    }
};
}

TEST (ImportWorker, ReportsProgressCommitsAndSignalsOnce)
{
    RecordingTarget target;
    RecordingHandler handler;
    CountingSignal signal;
    std::atomic<int> destroyed { 0 };
    {
        // The inner block destroys the worker before the records are checked, so anything its
        // destructor did would show in them as well.
        ImportWorker worker (target);
        ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob& job)
        {
            job.BeginOutput();
            for (int i = 0; i <= 4; ++i)
                if (! job.Progress (i / 4.0))
                    return ImportResult::Cancelled();
            job.GetOutput().AddLine ("%");
            job.GetOutput().AddLine ("%");
            return ImportResult::Success();
        }, &destroyed), &handler, &signal));
        ASSERT_TRUE (worker.Wait (60000));
        EXPECT_EQ (worker.GetLastError(), "");
    }
    // Exactly one code: 0 stands for an import that ended without failure, and the failing cases
    // further down expect 1.
    EXPECT_EQ (signal.codes, std::vector<int> { 0 });
    EXPECT_EQ (destroyed.load(), 1);
    EXPECT_EQ (target.events, (std::vector<std::string> { "started", "close", "commit input.txt 2", "ended" }));
    const auto values = handler.Values();
    // At least the opening 100, one fraction and the closing 0. This also guards front and back
    // against an empty list.
    ASSERT_GE (values.size(), 3u);
    EXPECT_EQ (values.front(), 100.0);
    EXPECT_EQ (values.back(), 0.0);
    // Only the end reads 0: a converter's first "nothing done yet" must not
    // close the progress bar and unlock the window while the import runs.
    for (size_t i = 1; i + 1 < values.size(); ++i)
        EXPECT_TRUE (values[i] > 0.0 && values[i] <= 1.0) << values[i];
    EXPECT_EQ (handler.GetCount(), 0);
}

TEST (ImportWorker, WithoutHandlerOrSignal)
{
    RecordingTarget target;
    ImportWorker worker (target);
    ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob& job)
    {
        // With no handler to ask, Progress must still answer that the work may go on.
        EXPECT_TRUE (job.Progress (0.5));
        return ImportResult::Success();
    }), nullptr, nullptr));
    EXPECT_TRUE (worker.Wait (60000));
    EXPECT_EQ (target.events.back(), "ended");
}

TEST (ImportWorker, ExceptionsAndFailuresEndAsFailedImports)
{
    // The closes flag tells whether the work called BeginOutput before failing, as only then is
    // the program closed. The lambdas that do nothing but throw need the written return type:
    // deduced, it would be void and would not fit the std::function.
    const struct { std::function<ImportResult (ImportJob&)> work; const char* why; bool closes; } cases[] = {
        { [] (ImportJob& job) -> ImportResult { job.BeginOutput(); throw std::runtime_error ("reader broke"); }, "reader broke", true },
        { [] (ImportJob&) -> ImportResult { throw std::bad_alloc(); }, "out of memory", false },
        { [] (ImportJob&) -> ImportResult { throw 42; }, "unexpected error", false },
        { [] (ImportJob&) { return ImportResult::Failed ("the file cannot be opened"); }, "the file cannot be opened", false },
    };
    for (const auto& c : cases)
    {
        RecordingTarget target;
        CountingSignal signal;
        ImportWorker worker (target);
        ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> (c.work), nullptr, &signal));
        ASSERT_TRUE (worker.Wait (60000));
        EXPECT_EQ (signal.codes, std::vector<int> { 1 }) << c.why;
        EXPECT_EQ (worker.GetLastError(), c.why);
        // Nothing is committed; a program closed for the import stays closed.
        const std::vector<std::string> expected = c.closes ? std::vector<std::string> { "started", "close", "close", "ended" }
                                                           : std::vector<std::string> { "started", "ended" };
        EXPECT_EQ (target.events, expected) << c.why;
    }
}

TEST (ImportWorker, ImportsAreExclusive)
{
    RecordingTarget target;
    CountingSignal signal;
    Gate gate;
    std::atomic<int> destroyed { 0 };
    ImportWorker worker (target);
    ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([&gate] (ImportJob& job) { return gate.Hold (job); }), nullptr, &signal));
    // Start returning true does not show that the converter is running yet; this does, so the
    // refusal below meets an import in progress.
    gate.WaitInside();
    EXPECT_TRUE (worker.IsBusy());
    EXPECT_FALSE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob&) { return ImportResult::Success(); }, &destroyed),
                                nullptr, &signal));
    EXPECT_EQ (destroyed.load(), 1);   // the refused converter never runs
    EXPECT_FALSE (worker.Wait (0));
    gate.Open();
    ASSERT_TRUE (worker.Wait (60000));
    EXPECT_FALSE (worker.IsBusy());
    // The refused Start was given the same signal, so a single code shows that a refusal is told
    // by the return value alone.
    EXPECT_EQ (signal.codes, std::vector<int> { 0 });
    // The next import runs.
    ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob&) { return ImportResult::Success(); }), nullptr, &signal));
    ASSERT_TRUE (worker.Wait (60000));
    EXPECT_EQ (signal.codes, (std::vector<int> { 0, 0 }));
}

TEST (ImportWorker, StopRequestsAndCancel)
{
    RecordingTarget target;
    RecordingHandler handler;
    CountingSignal signal;
    ImportWorker worker (target);
    for (int round = 0; round < 2; ++round)
    {
        // A new gate for each round: in a used one inside is still true, and WaitInside would
        // return before the second converter had started.
        Gate gate;
        ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([&gate] (ImportJob& job) { return gate.Hold (job); }), &handler, &signal));
        gate.WaitInside();
        if (round == 0)
            handler.RequestStop();   // through the handler, as the progress display's Cancel does
        else
            worker.Cancel();
        // The gate is never opened, so Hold can only end because Progress returned false.
        ASSERT_TRUE (worker.Wait (60000));
        // Cancelled: nothing committed, the program closed again, success reported.
        EXPECT_EQ (signal.codes.back(), 0);
        EXPECT_EQ (std::count (target.events.begin(), target.events.end(), "commit input.txt 1"), 0);
        EXPECT_FALSE (handler.IsStopRequested());   // cleared when the last worker left
    }
    // A stop request of the past does not stop the next import.
    ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob& job)
    {
        return job.Progress (0.5) ? ImportResult::Success() : ImportResult::Cancelled();
    }), &handler, &signal));
    ASSERT_TRUE (worker.Wait (60000));
    // The last event is "ended", so the commit is the one before it. Its count is 0 because this
    // converter adds no lines.
    EXPECT_EQ (target.events[target.events.size() - 2], "commit input.txt 0");
}

TEST (ImportWorker, EndSignalCannotStartAnotherImportOnTheWorker)
{
    RecordingTarget target;
    CountingSignal signal;
    ImportWorker worker (target);
    // Atomic, since the hook may set them on another thread than the one that reads them below.
    std::atomic<bool> refused { false }, signalled { false };
    signal.onSignal = [&]
    {
        // The inner Start gets no signal, so the hook cannot set itself off again.
        refused = ! worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob&) { return ImportResult::Success(); }), nullptr, nullptr);
        signalled = true;
    };
    ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([] (ImportJob&) { return ImportResult::Success(); }), nullptr, &signal));
    ASSERT_TRUE (worker.Wait (60000));
    // The end is reported after the worker is no longer busy: wait for it.
    for (int i = 0; i < 6000 && ! signalled.load(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // The loop gives up after 6000 sleeps of 10 ms, about 60 s. Checking this first tells a signal
    // that never came from a Start that was wrongly accepted.
    ASSERT_TRUE (signalled.load());
    EXPECT_TRUE (refused.load());
}

TEST (ImportWorker, DestroyedWhileRunningStopsAndJoins)
{
    RecordingTarget target;
    CountingSignal signal;
    Gate gate;
    {
        ImportWorker worker (target);
        ASSERT_TRUE (worker.Start (std::make_unique<ScriptedConverter> ([&gate] (ImportJob& job) { return gate.Hold (job); }), nullptr, &signal));
        gate.WaitInside();
    }
    // Nobody opened the gate, so the destructor itself must have stopped the converter and waited
    // for it. The gate is declared outside the block because Hold uses it until then. The end is
    // still signalled, with 0 as for any cancelled import.
    EXPECT_EQ (signal.codes, std::vector<int> { 0 });
    EXPECT_EQ (target.events.back(), "ended");
}

// A drawing of a few lines cut in many passes reads at once and then spends
// its time writing: the cancel of the progress display ends it there too,
// and nothing of it is committed.
TEST (ImportWorker, CancelEndsADrawingImportWhileItWrites)
{
    /** Asks to stop at the first fraction reported (the writing's, since the
        drawing is read before any report). */
    struct CancellingHandler : Corvantix::ThreadHandler
    {
        bool ThreadProgress (std::thread::id id, double value) override
        {
            // The handler also receives 100 at the start and 0 at the end; the range leaves both
            // out, so only a real fraction triggers the stop. The request is made before the base
            // call, so it is already set when that call runs.
            if (value > 0.0 && value <= 1.0)
                RequestStop();
            return Corvantix::ThreadHandler::ThreadProgress (id, value);
        }
    };

    // An open polyline on layer 0: group 90 announces 50 vertices, and flag 70 at 0 leaves it
    // unclosed. The loop adds the points as pairs 10 and 20, a zigzag (0,0), (1,1), (2,0) up to
    // (49,1).
    CorvantixTest::DxfPairs outline { { 0, "LWPOLYLINE" }, { 8, "0" }, { 90, "50" }, { 70, "0" } };
    for (int i = 0; i < 50; ++i)
        outline.insert (outline.end(), { { 10, std::to_string (i) }, { 20, std::to_string (i % 2) } });
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("drawing.dxf");
    file.replaceWithText (CorvantixTest::Drawing (outline));
    ImportCADData options;
    options.File = file;
    options.Mode = 0;
    options.StartHeight = 0.0;
    options.StepDown = 0.001;
    options.CutHeight = -50.0;   // 50000 passes of 50 moves: long, and within the limits

    RecordingTarget target;
    CancellingHandler handler;
    CountingSignal signal;
    ImportWorker worker (target);
    ASSERT_TRUE (worker.Start (std::make_unique<Dxf2GCode> (options, ImportSettings {}), &handler, &signal));
    ASSERT_TRUE (worker.Wait (60000));
    // A cancel counts as an import without failure, so the code is 0 and the error text stays
    // empty.
    EXPECT_EQ (signal.codes, std::vector<int> { 0 });
    EXPECT_TRUE (worker.GetLastError().isEmpty()) << worker.GetLastError();
    // rfind with position 0 can only match at the very start, so this looks for a prefix: "commit
    // drawing.dxf 7" would give 0 and fail.
    for (const auto& e : target.events)
        EXPECT_NE (e.rfind ("commit", 0), 0u) << e;
}
