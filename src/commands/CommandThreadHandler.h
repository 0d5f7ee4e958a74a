#pragma once

#include "core/ThreadHandler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

/** The command table's worker registry: besides the stop flag it shows each
    worker's progress in the main form. A worker's first report (100 and up)
    locks the user interface and shows at once, its last report (0) unlocks
    it at once, and the fractions between reach the screen at most every
    200 ms; negative values and NaN are not shown, though the answer is still
    given. Any thread reports; Show is what puts a value on the screen (the
    owner's part: on the message thread at once, posted from other threads). */
class CommandThreadHandler : public Corvantix::ThreadHandler
{
public:
    using ShowFn = std::function<void (double)>;
    using ClockFn = std::function<uint32_t()>;

    /** Fractions closer together than this are not shown, ms. */
    static constexpr uint32_t showIntervalMs = 200;

    /** show puts a value on the screen; clock is the millisecond counter
        (the framework's approximate counter when not given). */
    explicit CommandThreadHandler (ShowFn show = {}, ClockFn clock = {});

    void SetShow (ShowFn show);

    bool ThreadProgress (std::thread::id id, double progress) override;

private:
    void show (double value);

    std::mutex showLock;
    ShowFn showFn;
    ClockFn clockFn;
    std::atomic<uint32_t> lastShown { 0 };
};
