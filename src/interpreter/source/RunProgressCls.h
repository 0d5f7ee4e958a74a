#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace Interpreter
{

/** The figures one run keeps about how far it got: passes of the program, the
    lines read in all passes and the highest line of this pass, how often the
    loop limits cut a loop, a GOTO or an M99 restart off, where a limit stopped
    the run, when it began, and a "#!" first line as the program wrote it.

    The parser counts into it while it reads lines and runs the O-word flow; the
    runner and the program read it for their progress and load figures. A plain
    value without a lock, like the parser that owns it. */
class RunProgressCls
{
public:
    /** Back to one pass and no counts, as before a run. */
    void Reset();
    /** A run begins at startMs (milliseconds of the system clock) with the
        passes last requested (at least one). */
    void Begin (int64_t startMs) noexcept;
    /** The passes the next run makes (from the run range). */
    void SetRequestedPasses (int passes) noexcept { requestedPasses = passes; }

    /** Counts a line read; outermostLine is the main frame's line. */
    void CountLine (int outermostLine) noexcept
    {
        highestLine = std::max (highestLine, outermostLine);
        ++linesExecuted;
    }
    bool MorePassesFollow() const noexcept { return pass < passes; }
    /** The next pass begins: its highest line starts again. */
    void NextPass() noexcept
    {
        highestLine = 0;
        ++pass;
    }
    void CountLimitCutoff() noexcept { ++limitCutoffs; }
    void CountRestart() noexcept { ++restartCount; }
    void CountGoto() noexcept { ++gotoCount; }
    /** A line or time limit stopped the run after the lines read so far. */
    void StopAtCurrentLine() noexcept { stoppedAtLine = linesExecuted; }
    void SetFirstLineText (const char* text, size_t length) { firstLineText.assign (text, length); }

    int GetPasses() const noexcept { return passes; }
    /** The pass running, from 1. */
    int GetPass() const noexcept { return pass; }
    int GetHighestLine() const noexcept { return highestLine; }
    int GetLinesExecuted() const noexcept { return linesExecuted; }
    int GetRestartCount() const noexcept { return restartCount; }
    int GetGotoCount() const noexcept { return gotoCount; }
    int GetLimitCutoffs() const noexcept { return limitCutoffs; }
    /** Lines read when a limit stopped the run; 0 when none did. */
    int GetStoppedAtLine() const noexcept { return stoppedAtLine; }
    int64_t GetStartTime() const noexcept { return startTime; }
    const std::string& GetFirstLineText() const noexcept { return firstLineText; }

private:
    int64_t startTime = 0;
    int passes = 1;
    int pass = 1;
    int requestedPasses = 1;
    int highestLine = 0;
    int linesExecuted = 0;
    int restartCount = 0;
    int gotoCount = 0;
    int limitCutoffs = 0;
    int stoppedAtLine = 0;
    std::string firstLineText;
};

} // namespace Interpreter
