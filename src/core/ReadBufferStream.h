#pragma once

namespace Corvantix
{

/** A readable byte stream with a size and a position.

    The program's line store and its line sources expose their text through
    this interface, so that whole-text consumers (the editor, the clipboard, the
    profile zip builder) read any program the same way, in chunks, whatever kind
    of source holds it. Sizes and positions are byte counts. */
class ReadBufferStream
{
public:
    virtual ~ReadBufferStream() = default;

    /** Byte length of the stream. */
    virtual int GetSize() = 0;
    /** Bytes already read. */
    virtual int GetPosition() = 0;
    /** Moves the read position; true when it was moved. */
    virtual bool SetPosition (int position) = 0;
    /** True when no byte is left. */
    virtual bool IsEnd() = 0;
    /** Copies up to size bytes into buffer and advances; gives the count copied. */
    virtual int Read (char* buffer, int size) = 0;
};

} // namespace Corvantix
