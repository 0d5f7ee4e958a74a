#pragma once

#include "interpreter/run/LineParseFormat.h"

namespace Interpreter
{

/** The program line being read: its text (at most bufferSize - 1 characters
    and a 0), its length, the index of the line in its line list and the read
    position of the word readers.

    The parser fills the buffer from a line list and the line reader, which
    owns it, reads it character by character; the readers every word goes
    through are inline. A plain value without a lock, like its owner. */
class LineTextCls
{
public:
    static constexpr int bufferSize = 512;

    /** The buffer, for filling and for the readers that rewrite a character in place. */
    char* Buffer() noexcept { return text; }
    const char* Buffer() const noexcept { return text; }
    /** Characters in the buffer; negative after a read past the last line. */
    int Length() const noexcept { return length; }
    void SetLength (int n) noexcept { length = n; }
    /** Index of the line in its line list, -1 before the first. */
    int Index() const noexcept { return index; }
    void SetIndex (int i) noexcept { index = i; }

    int Pos() const noexcept { return pos; }
    void SetPos (int p) noexcept { pos = p; }
    void Advance (int n = 1) noexcept { pos += n; }
    /** The character at the read position, which then moves on by one. */
    char Take() noexcept { return text[pos++]; }

    /** The character offset from the read position, 0 outside the line. */
    char Peek (int offset = 0) const noexcept
    {
        const int p = pos + offset;
        return p >= 0 && p < length ? text[p] : 0;
    }
    bool AtEnd() const noexcept { return pos >= length || text[pos] == 0; }
    void SkipBlanks() noexcept
    {
        while (pos < length && IsBlank (text[pos]))
            ++pos;
    }

private:
    char text[bufferSize] = {};
    int length = 0;
    int index = -1;
    int pos = 0;
};

} // namespace Interpreter
