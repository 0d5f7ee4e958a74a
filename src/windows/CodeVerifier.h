#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Interpreter
{
class ProgramCls;
}

/** Verify of the code editors: the editor's text run through the
    interpreter without motion, on a worker thread of its own, so that the
    window stays usable while a long program is checked. The run starts from
    the loaded program's modal state and parameters with the positions and
    the applied tool offset zeroed, its subroutine path and its simulation
    options (whose limits end an endless loop).

    The result comes back on the message thread: an empty text when the code
    is correct, else the interpreter's message with the line. A new Verify
    while one runs is refused; Cancel and the destructor ask the run to stop
    at its next line and join it (a time-out of the wait is logged). */
class CodeVerifier
{
public:
    /** The message text (empty: no error); message thread. */
    using Done = std::function<void (const juce::String& error)>;

    explicit CodeVerifier (Interpreter::ProgramCls& program);
    ~CodeVerifier();

    /** false when a run is still going. */
    bool Start (const std::string& utf8Text, Done done);
    bool IsRunning() const noexcept { return running.load(); }
    void Cancel();
    /** Waits at most timeoutMs for a run to end; true when none runs. */
    bool Wait (int timeoutMs);

    static constexpr int joinTimeoutMs = 10000;

private:
    struct Run;
    void join();

    Interpreter::ProgramCls& program;
    std::thread worker;
    std::shared_ptr<Run> run;
    std::atomic<bool> running { false };
    std::mutex lock;
    std::condition_variable ended;
    /** Results posted after this object is gone find it expired. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
