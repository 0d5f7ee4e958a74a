#pragma once

#include <string>
#include <vector>

/** The G-code program an import writes: its lines, in order, held as one
    text with a line feed after every line. A converter fills it on its
    worker thread; the worker frame hands the finished text to the program
    in one step (ImportTarget::Commit), so nobody ever sees half an import.
    Lines never contain a line feed of their own.

    The text is bounded: past maxBytes, or past the import's most lines
    (ImportLimits::maxLines), further lines are dropped and the text counts as
    overflowed, which the worker frame reports as a failed import (a program
    that large comes from options that repeat a drawing without end, never
    from a drawing a machine can cut). */
class GCodeText
{
public:
    static constexpr size_t maxBytes = (size_t) 512 * 1024 * 1024;

    /** Appends one line of exactly length bytes (a line feed inside is cut there). */
    void AddLine (const char* text, int length);
    void AddLine (const std::string& line) { AddLine (line.data(), (int) line.size()); }

    int GetLineCount() const noexcept { return lineCount; }
    /** The whole program, every line ended by a line feed. */
    const std::string& GetText() const noexcept { return text; }
    /** The lines one by one (for tests and tools). */
    std::vector<std::string> GetLines() const;

    /** Lines were dropped because the text reached its bound. */
    bool IsOverflowed() const noexcept { return overflowed; }

    void Clear();

private:
    std::string text;
    int lineCount = 0;
    bool overflowed = false;
};
