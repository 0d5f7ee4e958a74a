/*
 * Each line is built in a buffer: Motion or Code begins it, Word and IntWord append to it, and End
 * moves it into the text and counts it. A line that End has not closed is lost when the next
 * Motion or Code begins.
 */
#include "interpreter/exec/CycleProgramWriter.h"

#include "core/NumberUtils.h"

#include <charconv>

namespace Interpreter
{

CycleProgramWriter::CycleProgramWriter (bool g53Flag, int64_t maxLines)
    : g53 (g53Flag), maxLineCount (maxLines)
{
}

void CycleProgramWriter::Plain (const char* code)
{
    Code (code);
    End();
}

CycleProgramWriter& CycleProgramWriter::Motion (const char* code)
{
    line.clear();
    lineOpen = true;
    if (g53)
        line += "G53 ";
    line += code;
    return *this;
}

CycleProgramWriter& CycleProgramWriter::Code (const char* code)
{
    line.assign (code);
    lineOpen = true;
    return *this;
}

CycleProgramWriter& CycleProgramWriter::Word (char letter, double value)
{
    if (! line.empty())
        line += ' ';
    line += letter;
    line += Corvantix::FormatDouble (value, 6, false);
    return *this;
}

CycleProgramWriter& CycleProgramWriter::IntWord (char letter, int value)
{
    if (! line.empty())
        line += ' ';
    line += letter;
    char digits[16];
    const auto result = std::to_chars (digits, digits + sizeof (digits), value);
    line.append (digits, result.ptr);
    return *this;
}

void CycleProgramWriter::End()
{
    if (! lineOpen)
        return;
    lineOpen = false;
    if (full)
        return;
    // Tested before the append: with a limit of 3 the third line is kept, the fourth sets full,
    // and every later one is dropped.
    if (lines >= maxLineCount)
    {
        full = true;
        return;
    }
    text += line;
    text += '\n';
    ++lines;
}

} // namespace Interpreter
