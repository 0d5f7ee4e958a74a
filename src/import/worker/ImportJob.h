#pragma once

#include "import/writer/GCodeText.h"

#include <juce_core/juce_core.h>

#include <functional>

/** How an import's work step ended. A failed import carries the reason (in
    English, with the line where the input went wrong); a cancelled one
    leaves the program empty and reports success, as a cancelled load does. */
struct ImportResult
{
    enum class Outcome { success, cancelled, failed };

    Outcome outcome = Outcome::success;
    juce::String message;

    static ImportResult Success() { return {}; }
    static ImportResult Cancelled() { return { Outcome::cancelled, {} }; }
    static ImportResult Failed (const juce::String& why) { return { Outcome::failed, why }; }

    bool IsSuccess() const noexcept { return outcome == Outcome::success; }
    bool IsCancelled() const noexcept { return outcome == Outcome::cancelled; }
    bool IsFailed() const noexcept { return outcome == Outcome::failed; }
    /** The end code of the worker protocol: 1 for a failure, else 0. */
    int GetCode() const noexcept { return IsFailed() ? 1 : 0; }
};

/** What a converter's work step works with on its worker thread: the program
    text it writes, progress reports that tell it whether to go on, and the
    moment it has opened its input (the loaded program is closed then, so a
    file that cannot be opened leaves the program as the caller left it).

    Tests build a job with no callbacks and read the text afterwards. */
class ImportJob
{
public:
    /** progress: the fraction done, false to stop; began: the input is open. */
    explicit ImportJob (std::function<bool (double)> progress = {}, std::function<void()> began = {})
        : progress (std::move (progress)), began (std::move (began)) {}

    /** Reports the fraction done (0 to 1); false when the work is to stop now,
        and from then on. */
    bool Progress (double fraction)
    {
        if (cancelled)
            return false;
        if (progress && ! progress (juce::jlimit (0.0, 1.0, fraction)))
            cancelled = true;
        return ! cancelled;
    }
    bool IsCancelled() const noexcept { return cancelled; }

    /** The converter has opened its input and is about to replace the program;
        the first call closes the loaded program. */
    void BeginOutput()
    {
        if (begun)
            return;
        begun = true;
        if (began)
            began();
    }
    bool HasBegun() const noexcept { return begun; }

    GCodeText& GetOutput() noexcept { return output; }
    const GCodeText& GetOutput() const noexcept { return output; }

private:
    std::function<bool (double)> progress;
    std::function<void()> began;
    GCodeText output;
    bool cancelled = false;
    bool begun = false;
};
