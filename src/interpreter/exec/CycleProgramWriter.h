#pragma once

#include <cstdint>
#include <string>

namespace Interpreter
{

/** Writes the text of a generated cycle program: one G-code block per line,
    every line ended by a line feed, numbers in fixed notation with six
    decimals and '.' as the decimal point whatever the locale (10.000000,
    -0.000000 for a negative zero), axis numbers after H as plain integers.

    With the G53 flag every motion line begins with "G53 "; plain lines (M
    codes, F, G04, G09) never do. The writer also bounds the work of a cycle:
    once a program would grow past the line limit it stops taking lines and
    reports Full, so a cycle whose words would make millions of moves (a tiny
    stepover or peck, a huge repeat count) fails instead of exhausting memory. */
class CycleProgramWriter
{
public:
    /** More lines than a real cycle block ever needs (a thousand holes with a
        hundred pecks each stay far below). */
    static constexpr int64_t defaultMaxLines = 1000000;

    explicit CycleProgramWriter (bool g53, int64_t maxLines = defaultMaxLines);

    /** A whole line as given (line feed added). */
    void Plain (const char* text);
    /** Starts a motion line: the G53 prefix when set, then the code ("G00"). */
    CycleProgramWriter& Motion (const char* code);
    /** Starts a plain line with a code ("M3", "G04"). */
    CycleProgramWriter& Code (const char* code);
    /** Appends " X10.000000" (no blank at the start of a line). */
    CycleProgramWriter& Word (char letter, double value);
    /** Appends " H2". */
    CycleProgramWriter& IntWord (char letter, int value);
    /** Ends the current line. */
    void End();

    /** The line limit was reached; the text is incomplete. */
    bool Full() const noexcept { return full; }
    int64_t GetLineCount() const noexcept { return lines; }
    int64_t GetMaxLines() const noexcept { return maxLineCount; }
    const std::string& GetText() const noexcept { return text; }

private:
    bool g53;
    int64_t maxLineCount;
    int64_t lines = 0;
    bool full = false;
    bool lineOpen = false;
    std::string text;
    std::string line;
};

} // namespace Interpreter
