/*
 * Holds one text source and its file name behind a spin lock and forwards reading, line access,
 * adding and saving to it. The loaders build a new source outside the lock and then swap it in, so
 * the lock is held only for the exchange. Stream calls take the write lock, while line calls share
 * the read lock. Without a source, each call answers with a fixed default. Lines can be added only
 * while the list is empty or its source is a SourceLines.
 */
#include "interpreter/source/LineListCls.h"

#include "interpreter/source/SourceBuffer.h"
#include "interpreter/source/SourceLines.h"

#include "core/ReplacingFileWriter.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

namespace Interpreter
{

namespace
{
    std::string wideToUtf8 (const std::wstring& text)
    {
        return Corvantix::WideToUtf8 (text);
    }

    std::wstring utf8ToWide (const std::string& text)
    {
        return Corvantix::Utf8ToWide (text);
    }

    /** UTF-8 of a wide text within a buffer of bufferSize bytes (NUL included):
        a character that cannot be encoded becomes '#', the first character that
        no longer fits becomes '~' (when that still fits) and ends the text. */
    std::string wideToUtf8Bounded (const wchar_t* text, size_t bufferSize)
    {
        std::string out;
        // One byte is kept back for the NUL, so bufferSize must be at least 1; with 512 the text
        // gets 511 bytes.
        const size_t room = bufferSize - 1;

        for (; *text != 0; ++text)
        {
            // As an unsigned value, a negative wchar_t lands above 0x10FFFF and becomes '#' like
            // other invalid codes.
            const uint32_t c = (uint32_t) *text;
            char bytes[4];
            size_t n = 0;

            // The ranges give one to four bytes: U+20AC, for example, takes the three-byte branch
            // and becomes E2 82 AC. Surrogates are not paired up; each half becomes its own '#'.
            if (c < 0x80)
                bytes[n++] = (char) c;
            else if (c < 0x800)
                bytes[n++] = (char) (0xC0 | (c >> 6)), bytes[n++] = (char) (0x80 | (c & 0x3F));
            else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
                bytes[n++] = '#';
            else if (c < 0x10000)
                bytes[n++] = (char) (0xE0 | (c >> 12)), bytes[n++] = (char) (0x80 | ((c >> 6) & 0x3F)),
                bytes[n++] = (char) (0x80 | (c & 0x3F));
            else
                bytes[n++] = (char) (0xF0 | (c >> 18)), bytes[n++] = (char) (0x80 | ((c >> 12) & 0x3F)),
                bytes[n++] = (char) (0x80 | ((c >> 6) & 0x3F)), bytes[n++] = (char) (0x80 | (c & 0x3F));

            // Characters are added whole or not at all. With room for 511 and 510 bytes used, a
            // three-byte character is dropped and '~' takes the last byte; with 511 used, the text
            // just ends.
            if (out.size() + n > room)
            {
                if (out.size() < room)
                    out += '~';
                break;
            }

            out.append (bytes, n);
        }

        return out;
    }
}

LineListCls::LineListCls() = default;

LineListCls::~LineListCls()
{
    Clear();
}

void LineListCls::Clear()
{
    // The old source is only moved out under the lock and is cleared after it, so other threads do
    // not spin while its memory is released.
    std::unique_ptr<SourceCls> old;
    {
        Corvantix::SpinWriteLock guard (lock);
        fileName.clear();
        old = std::move (source);
    }

    if (old != nullptr)
        old->Clear();
}

void LineListCls::replaceSource (std::unique_ptr<SourceCls> newSource, const std::wstring& name)
{
    std::unique_ptr<SourceCls> old;
    {
        // Source and name change under the same lock, so no call finds one replaced and the other
        // not.
        Corvantix::SpinWriteLock guard (lock);
        old = std::move (source);
        source = std::move (newSource);
        fileName = name;
    }

    if (old != nullptr)
        old->Clear();
}

//==============================================================================
int LineListCls::GetSize()
{
    Corvantix::SpinWriteLock guard (lock);
    return source != nullptr ? source->GetSize() : 0;
}

int LineListCls::GetPosition()
{
    Corvantix::SpinWriteLock guard (lock);
    return source != nullptr ? source->GetPosition() : 0;
}

bool LineListCls::SetPosition (int position)
{
    Corvantix::SpinWriteLock guard (lock);
    return source != nullptr ? source->SetPosition (position) : false;
}

bool LineListCls::IsEnd()
{
    Corvantix::SpinWriteLock guard (lock);
    // No source counts as the end, so a loop that reads until IsEnd stops at once.
    return source != nullptr ? source->IsEnd() : true;
}

int LineListCls::Read (char* buffer, int size)
{
    Corvantix::SpinWriteLock guard (lock);
    return source != nullptr ? source->Read (buffer, size) : 0;
}

//==============================================================================
int LineListCls::GetLineCount()
{
    Corvantix::SpinReadLock guard (lock);
    return source != nullptr ? source->GetLineCount() : 0;
}

std::string LineListCls::GetLine (int n)
{
    Corvantix::SpinReadLock guard (lock);
    return source != nullptr ? source->GetLine (n) : std::string();
}

int LineListCls::GetLineText (int n, char* buffer, int bufferSize)
{
    Corvantix::SpinReadLock guard (lock);

    // The buffer is still terminated, so a caller that ignores the -1 finds an empty string
    // instead of stale text.
    if (source == nullptr)
    {
        if (buffer != nullptr && bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }

    return source->GetLineText (n, buffer, bufferSize);
}

bool LineListCls::IsUtf8()
{
    Corvantix::SpinReadLock guard (lock);
    return source != nullptr && source->IsUtf8();
}

std::wstring LineListCls::GetFileName()
{
    Corvantix::SpinReadLock guard (lock);
    return fileName;
}

std::string LineListCls::GetFileNameUtf8()
{
    // The conversion works on the copy from GetFileName, after the lock has been released.
    return wideToUtf8 (GetFileName());
}

void LineListCls::SetFileName (const std::wstring& name)
{
    Corvantix::SpinWriteLock guard (lock);
    fileName = name;
}

std::string LineListCls::GetText (int byteLimit)
{
    // The write lock is needed because the read below moves the source's position, which is not
    // put back afterwards.
    Corvantix::SpinWriteLock guard (lock);
    std::string result;

    if (source == nullptr)
        return result;

    try
    {
        source->SetPosition (0);
        char chunk[4096];

        while (! source->IsEnd())
        {
            const int n = source->Read (chunk, (int) sizeof (chunk));
            // A read that yields nothing ends the loop even if the source does not report its end.
            if (n <= 0)
                break;

            result.append (chunk, (size_t) n);

            // The limit is tested after the append, so the text can run past it by part of a
            // chunk. With a limit of 5000, position 4096 passes and position 8192 stops the loop,
            // with the message after the second chunk.
            if (source->GetPosition() > byteLimit)
            {
                result += "ERROR: MEMORY LIMIT";
                break;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // Appending the message can itself run out of memory; then the text read so far is
        // returned without it.
        try { result += "ERROR: OUT OF MEMORY"; }
        catch (const std::bad_alloc&) {}
    }

    return result;
}

//==============================================================================
int LineListCls::LoadFromFile (const wchar_t* path)
{
    return LoadFromFile (std::wstring (path != nullptr ? path : L""));
}

int LineListCls::LoadFromFile (const std::wstring& path)
{
    rejectedLine = -1;
    // The old text goes before the new one is read, so the two are not in memory together, and a
    // failed load does not bring the old text back.
    Clear();

    auto buffer = std::make_unique<SourceBuffer>();
    // The limit must be set before the load, since it is checked during reading.
    buffer->SetMaxLineLength (maxFileLineLength);
    std::FILE* file = std::fopen (wideToUtf8 (path).c_str(), "rb");
    const int result = buffer->LoadFromFile (file);

    // A line over the limit is refused while the file is read: nothing after
    // it is read or kept.
    if (buffer->GetOverlongLine() >= 0)
    {
        // The list stays as Clear left it, without source or name, and the refused buffer is
        // dropped on return.
        rejectedLine = buffer->GetOverlongLine();
        loadStatus = LoadStatus::lineTooLong;
        return -1;
    }

    // The order decides which cause is reported: a file that did not open comes first, then a
    // failed allocation, whatever the result was. A result of 0 means empty input only if the
    // buffer has neither bytes nor lines.
    if (file == nullptr)
        loadStatus = LoadStatus::cannotOpen;
    else if (buffer->AllocationFailed())
        loadStatus = LoadStatus::outOfMemory;
    else if (result == 0)
        loadStatus = buffer->GetSize() == 0 && buffer->GetLineCount() == 0 ? LoadStatus::emptyInput : LoadStatus::readFailed;
    else if (result < 0)
        loadStatus = LoadStatus::outOfMemory;
    else
        loadStatus = LoadStatus::ok;

    // The buffer is installed even after a failure, so the source is then not null, but the name
    // is kept only for a positive result.
    replaceSource (std::move (buffer), result > 0 ? path : std::wstring());
    return result;
}

int LineListCls::LoadFromMemory (const char* data, int size, const std::wstring& name, bool utf8)
{
    rejectedLine = -1;
    Clear();

    // Null or empty data leaves the list without a source, as Clear has already run.
    if (data == nullptr || size <= 0)
    {
        loadStatus = LoadStatus::emptyInput;
        return 0;
    }

    auto buffer = std::make_unique<SourceBuffer>();
    const int result = buffer->LoadFromMemory (data, size, utf8);
    loadStatus = result > 0 ? LoadStatus::ok : LoadStatus::readFailed;
    replaceSource (std::move (buffer), result > 0 ? name : std::wstring());
    return result;
}

int LineListCls::LoadFromStringList (const std::vector<std::string>& items, const std::string& utf8Name)
{
    rejectedLine = -1;
    Clear();

    std::unique_ptr<SourceLines> lines;
    int total = 0;

    for (const auto& item : items)
    {
        // The source is created with the first item, so an empty list leaves none and reports
        // emptyInput. A single empty string still counts as a line.
        if (lines == nullptr)
            lines = std::make_unique<SourceLines>();
        total = lines->AddLine (item);
    }

    loadStatus = lines != nullptr ? LoadStatus::ok : LoadStatus::emptyInput;
    replaceSource (std::move (lines), utf8ToWide (utf8Name));
    return total;
}

int LineListCls::LoadFromWStringList (const std::vector<std::wstring>& items, const std::wstring& name)
{
    rejectedLine = -1;
    Clear();

    std::unique_ptr<SourceLines> lines;
    int total = 0;

    for (const auto& item : items)
    {
        if (lines == nullptr)
            lines = std::make_unique<SourceLines>();
        // Each item is cut to 511 bytes here, unlike the UTF-8 items of LoadFromStringList.
        total = lines->AddLine (wideToUtf8Bounded (item.c_str(), 512));
    }

    loadStatus = lines != nullptr ? LoadStatus::ok : LoadStatus::emptyInput;
    replaceSource (std::move (lines), name);
    return total;
}

int LineListCls::CopyFrom (LineListCls* other)
{
    rejectedLine = -1;

    if (other == nullptr)
    {
        Clear();
        return 0;
    }

    // The copy is built apart and installed after the other list's lock is released. The two locks
    // are thus never held together, and copying a list onto itself does not deadlock.
    auto copy = std::make_unique<SourceBuffer>();
    bool copied = false;
    bool utf8 = false;

    {
        // Reading moves the other list's position, hence the write lock; from may be used only
        // within this scope.
        Corvantix::SpinWriteLock guard (other->lock);
        SourceCls* from = other->source.get();

        if (from != nullptr)
        {
            copied = true;
            utf8 = from->IsUtf8();
            from->SetPosition (0);

            // Each block must end at a line end after its whole terminator: a
            // chunk is cut back to its last complete line end and the rest
            // starts the next block.
            constexpr size_t maxBlock = 65535;
            std::vector<char> pending;
            std::vector<char> chunk (maxBlock);

            auto isTerm = [] (char c) { return c == '\n' || c == '\r'; };

            // Returns the offset just past the last complete line end within limit, or 0 if there
            // is none. Two different terminator bytes in a row count as one line end, two equal
            // ones as two. "ab", CR, LF, "cd" gives 4; with a lone CR as last byte and more to
            // come, that CR is left for the next round.
            auto lastLineEnd = [&pending, &isTerm] (size_t limit, bool atEnd)
            {
                size_t pos = 0, last = 0;
                while (pos < pending.size())
                {
                    while (pos < pending.size() && ! isTerm (pending[pos]))
                        ++pos;
                    if (pos >= pending.size())
                        break;

                    const char first = pending[pos++];
                    if (pos < pending.size())
                    {
                        if (isTerm (pending[pos]) && pending[pos] != first)
                            ++pos;
                    }
                    else if (! atEnd)
                    {
                        break; // the second byte of a pair may still come
                    }

                    if (pos > limit)
                        break;
                    last = pos;
                }
                return last;
            };

            auto flush = [&copy, &pending] (size_t count)
            {
                copy->AddBlock (pending.data(), (int) count);
                pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) count);
            };

            for (;;)
            {
                const bool atEnd = from->IsEnd();
                // Reads only as much as still fits, so pending never grows beyond maxBlock.
                if (! atEnd && pending.size() < maxBlock)
                {
                    const int n = from->Read (chunk.data(), (int) (maxBlock - pending.size()));
                    if (n > 0)
                    {
                        pending.insert (pending.end(), chunk.begin(), chunk.begin() + n);
                        continue;
                    }
                }

                // The end is asked for again, because the read above may have only just reached
                // it.
                const bool streamDone = atEnd || from->IsEnd();
                if (pending.empty())
                    break;

                // The remainder fits into one block and goes out whole, including a last line
                // without a terminator.
                if (streamDone && pending.size() <= maxBlock)
                {
                    flush (pending.size());
                    break;
                }

                // If a full 65535 bytes have their last complete line end at 65500, that many are
                // flushed and 35 start the next block. At least one byte leaves on each pass, so
                // the loop ends even if the source stops delivering early.
                size_t cut = lastLineEnd (maxBlock, streamDone);
                if (cut == 0)
                    cut = std::min (pending.size(), maxBlock); // a line longer than a block
                flush (cut);
            }

        }
    }

    if (! copied)
    {
        Clear();
        return 0;
    }

    // The line table is built once all blocks are in. On failure the list gets the emptied buffer
    // and does not keep its former text.
    if (copy->BuildLineTable (utf8) < 0)
    {
        copy->Clear();
        replaceSource (std::move (copy), {});
        return -1;
    }

    // The size is read first, because copy is null after the move.
    const int size = copy->GetSize();
    replaceSource (std::move (copy), {});
    loadStatus = LoadStatus::ok;
    return size;
}

//==============================================================================
int LineListCls::addLineLocked (const std::string& line)
{
    // The lock is taken here, so callers must not hold it already.
    Corvantix::SpinWriteLock guard (lock);

    if (source == nullptr)
        source = std::make_unique<SourceLines>();

    // Text held in another kind of source is not converted; the line is refused with -1 and the
    // source stays unchanged.
    auto* lines = dynamic_cast<SourceLines*> (source.get());
    if (lines == nullptr)
        return -1;

    return lines->AddLine (line);
}

int LineListCls::AddLine (const std::string& line)
{
    return addLineLocked (line);
}

int LineListCls::AddLineBuffer (int length, const char* text)
{
    // Null text or a negative length still adds a line, an empty one.
    if (text == nullptr || length < 0)
        return addLineLocked (std::string());

    return addLineLocked (std::string (text, (size_t) length));
}

int LineListCls::AddLineW (const wchar_t* text)
{
    // This overload cuts the text to 511 bytes; the std::wstring one passes it on in full.
    return addLineLocked (wideToUtf8Bounded (text != nullptr ? text : L"", 512));
}

int LineListCls::AddLineW (const std::wstring& text)
{
    return addLineLocked (wideToUtf8 (text));
}

int LineListCls::AddLineFormat (const char* format, ...)
{
    // Formatted text is cut to 255 characters plus the NUL; a null format adds an empty line.
    char buffer[256];
    buffer[0] = 0;

    if (format != nullptr)
    {
        va_list args;
        va_start (args, format);
        std::vsnprintf (buffer, sizeof (buffer), format, args);
        va_end (args);
    }

    return addLineLocked (buffer);
}

bool LineListCls::IsLineAddAllowed()
{
    // The answer may be outdated once the lock is released, so the -1 of an add call remains the
    // deciding check.
    Corvantix::SpinReadLock guard (lock);
    return source == nullptr || dynamic_cast<SourceLines*> (source.get()) != nullptr;
}

int LineListCls::SaveToFile (const wchar_t* path)
{
    return SaveToFile (std::wstring (path != nullptr ? path : L""));
}

int LineListCls::SaveToFile (const std::wstring& path)
{
    // The lock is held until the commit is done, so the text cannot change while it is being
    // written.
    Corvantix::SpinWriteLock guard (lock);

    if (source == nullptr || path.empty())
        return -1;

    Corvantix::ReplacingFileWriter writer (path);
    if (! writer.IsOpen())
        return -1;

    const int written = source->SaveToFile (writer.GetFile());
    if (written < 0)
        return -1;

    // Commit is reached only after a successful write, and its own failure also gives -1, so a
    // count is returned only for a committed file.
    return writer.Commit() ? written : -1;
}

} // namespace Interpreter
