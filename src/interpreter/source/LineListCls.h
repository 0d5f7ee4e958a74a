#pragma once

#include "core/ReadBufferStream.h"
#include "core/SpinRWLock.h"
#include "interpreter/source/SourceBuffer.h"
#include "interpreter/source/SourceCls.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Interpreter
{

/** The text of one G-code program as numbered lines.

    Every part of the system hands program text to the interpreter through this
    store: the loaded program, subroutine files and generated subroutines, MDI
    lines, importers and line lists built through the C API. The store owns one
    exchangeable line source and forwards to it: file and memory loads get a
    block source (large, read-only), text built line by line gets a list source
    (the only kind that grows).

    Threads: the program is loaded on a worker thread while windows and the
    interpreter may read it. Loads build the new source outside the lock and
    swap it in under the exclusive lock; line reads take the lock shared; every
    operation that moves the source's stream position (whole-text reads, the
    stream operations, copies and saves) takes it exclusively, because that
    position is shared state. */
class LineListCls : public Corvantix::ReadBufferStream
{
public:
    /** Longest line a file load accepts, in characters. */
    static constexpr int maxFileLineLength = 512;

    /** Why the last load gave no text (kept for the caller's message). */
    enum class LoadStatus
    {
        ok,
        emptyInput,
        cannotOpen,
        readFailed,
        outOfMemory,
        lineTooLong
    };

    LineListCls();
    ~LineListCls() override;

    LineListCls (const LineListCls&) = delete;
    LineListCls& operator= (const LineListCls&) = delete;

    /** Empties the store: no source, no file name. */
    void Clear();

    // Stream of the whole text (forwarded to the source).
    int GetSize() override;
    int GetPosition() override;
    bool SetPosition (int position) override;
    bool IsEnd() override;
    int Read (char* buffer, int size) override;

    int GetLineCount();
    std::string GetLine (int n);
    /** Copies line n and a NUL into buffer; gives the length, or -1 with an
        empty buffer when there is no such line or it does not fit. */
    int GetLineText (int n, char* buffer, int bufferSize);
    bool IsUtf8();
    /** The first line n, from <= n < to, that test (text, length) accepts,
        the lines read in place under one lock (SourceBuffer::FindLine); the
        first line after the tested ones when it accepts none. Only a file or
        memory text is searched so: for other text the answer is from, and
        the caller reads every line itself. */
    template <typename LineTest>
    int FindLine (int from, int to, LineTest&& test)
    {
        Corvantix::SpinReadLock guard (lock);
        const auto* blocks = dynamic_cast<const SourceBuffer*> (source.get());
        return blocks != nullptr ? blocks->FindLine (from, to, test) : from;
    }

    std::wstring GetFileName();
    void SetFileName (const std::wstring& name);
    /** The file name as UTF-8, for messages. */
    std::string GetFileNameUtf8();

    /** The whole text as one string; past byteLimit it ends with
        "ERROR: MEMORY LIMIT", when memory runs out with "ERROR: OUT OF MEMORY". */
    std::string GetText (int byteLimit);

    /** Loads a file into a block source: bytes loaded (> 0), 0 for an empty
        file or a read failure, -1 when it cannot be opened or has a line over
        512 characters (then no source is kept; see GetLoadStatus). */
    int LoadFromFile (const std::wstring& path);
    int LoadFromFile (const wchar_t* path);
    /** Loads memory bytes into a block source; gives the bytes held (0 on failure). */
    int LoadFromMemory (const char* data, int size, const std::wstring& name, bool utf8);
    /** One line per item (narrow text); an empty list leaves no source. */
    int LoadFromStringList (const std::vector<std::string>& items, const std::string& utf8Name);
    /** One line per item, converted as AddLineW does. */
    int LoadFromWStringList (const std::vector<std::wstring>& items, const std::wstring& name);
    /** Copies another store's text into a block source with exactly its lines;
        gives the bytes copied, 0 when the other store has no text, -1 when the
        copy cannot be indexed. The file name is not copied. */
    int CopyFrom (LineListCls* other);

    /** Appends a line; gives the new total byte size, or -1 when the text is
        read-only (loaded from a file or memory). */
    int AddLine (const std::string& line);
    int AddLineBuffer (int length, const char* text);
    /** Wide text to UTF-8 through a 512-byte buffer: an unencodable character
        becomes '#', the character that no longer fits becomes '~' and ends the line. */
    int AddLineW (const wchar_t* text);
    /** Wide text to UTF-8 without a length limit. */
    int AddLineW (const std::wstring& text);
    /** printf-style; the line keeps at most 255 characters. */
    int AddLineFormat (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;
    bool IsLineAddAllowed();

    /** Writes the stream to a file (through a temporary file and a rename);
        gives the bytes written or -1. */
    int SaveToFile (const std::wstring& path);
    int SaveToFile (const wchar_t* path);

    LoadStatus GetLoadStatus() const { return loadStatus; }
    /** Index of the line that made the last file load fail as too long, else -1. */
    int GetRejectedLine() const { return rejectedLine; }

private:
    int addLineLocked (const std::string& line);
    void replaceSource (std::unique_ptr<SourceCls> newSource, const std::wstring& name);

    Corvantix::SpinRWLock lock;
    std::unique_ptr<SourceCls> source;
    std::wstring fileName;
    std::atomic<LoadStatus> loadStatus { LoadStatus::ok };
    std::atomic<int> rejectedLine { -1 };
};

} // namespace Interpreter
