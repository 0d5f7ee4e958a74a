#pragma once

#include "core/ReadBufferStream.h"

#include <cstdio>
#include <string>

namespace Interpreter
{

/** A holder of program text that answers by line and as a byte stream.

    The program line store owns one source at a time and forwards to it; which
    kind it holds depends on how the text arrived (a whole file or memory block,
    a list of lines built one by one, an open file, or a caller's callback).
    Sources take no locks: their owner serialises access. Reading lines never
    moves the stream position; Read and IsEnd do, so one stream reader at a
    time. */
class SourceCls : public Corvantix::ReadBufferStream
{
public:
    ~SourceCls() override = default;

    /** Drops all text and resets every position and flag. */
    virtual void Clear() = 0;
    virtual int GetLineCount() = 0;
    /** Text of line n without terminator; empty outside the text. */
    virtual std::string GetLine (int n) = 0;
    /** Copies line n and a NUL into buffer; gives its length, or -1 with an
        empty buffer when the line is outside the text or does not fit. */
    virtual int GetLineText (int n, char* buffer, int bufferSize) = 0;
    virtual bool IsUtf8() = 0;
    /** Replaces the text by a memory text; -1 when the source cannot load memory. */
    virtual int LoadFromMemory (const char* data, int size, bool utf8);
    /** Replaces the text by the text of an open file; the source takes the
        handle over and closes it (a file source keeps it until Clear). */
    virtual int LoadFromFile (std::FILE* file) = 0;
    /** Writes the whole stream to an open file, which the caller then closes
        (and checks: an error of the final flush shows only there); gives the
        bytes written, or -1 (null file, write failure, or an exception). */
    virtual int SaveToFile (std::FILE* file);

    /** Length of the longest line seen by the last load, terminator excluded. */
    int GetLongestLine() const { return longestLine; }

protected:
    int longestLine = 0;
};

} // namespace Interpreter
