/*
 * Loads a file in one piece, refuses it as a whole or cuts it into numbered lines, and judges each
 * line by itself. Read sets the status and passes the bytes after any UTF-8 mark to splitLines,
 * which checks each line's length and encoding before making a string of it. A bad line is flagged
 * and kept in the list, so the numbers of later lines still match the file.
 */
#include "text/TextFileLines.h"

#include "core/FileUtils.h"
#include "core/TextEncoding.h"

#include <cstdint>

namespace
{
    constexpr std::uint32_t lastCodePoint = 0x10ffff;
    constexpr std::uint32_t firstSurrogate = 0xd800;
    constexpr std::uint32_t lastSurrogate = 0xdfff;

    /** True when the bytes are UTF-8 text: no NUL, no invalid or overlong
        sequence, no surrogate and nothing above U+10FFFF. */
    bool isUtf8Text (const char* data, size_t size)
    {
        size_t i = 0;
        while (i < size)
        {
            std::uint32_t c = 0;
            const int used = Corvantix::Utf8Decode (nullptr, &c, data + i, (int) (size - i));
            // A result of zero or less must end the check, as i would otherwise not move forward.
            // An empty line never enters the loop and counts as valid text.
            if (used <= 0 || c == 0 || c > lastCodePoint || (c >= firstSurrogate && c <= lastSurrogate))
                return false;
            i += (size_t) used;
        }
        return true;
    }
}

TextFileLines TextFileLines::Read (const juce::File& file, int maxLineBytes, juce::int64 maxFileBytes)
{
    TextFileLines result;

    // The status starts as Missing, so the untouched result already says what happened.
    if (! file.exists())
        return result;
    // Only a regular file is read: a FIFO or a device in its place would
    // never answer or never end.
    juce::MemoryBlock content;
    juce::String error;
    bool tooLarge = false;
    if (! Corvantix::ReadRegularFile (file.getFullPathName(), maxFileBytes, content, error, &tooLarge))
    {
        result.status = tooLarge ? Status::TooLarge : Status::Unreadable;
        return result;
    }

    const char* data = static_cast<const char*> (content.getData());
    size_t size = content.getSize();

    const Corvantix::ByteOrderMark mark = Corvantix::SniffByteOrderMark (data, size);
    if (mark == Corvantix::ByteOrderMark::utf16)
    {
        result.status = Status::NotUtf8;
        return result;
    }
    if (mark == Corvantix::ByteOrderMark::utf8)
    {
        // Left in place, the mark would become part of the first line's text and hide how that
        // line begins.
        data += Corvantix::utf8BomSize;
        size -= (size_t) Corvantix::utf8BomSize;
    }

    result.status = Status::Read;
    result.splitLines (data, size, maxLineBytes);
    return result;
}

void TextFileLines::splitLines (const char* data, size_t size, int maxLineBytes)
{
    size_t start = 0;
    int number = 0;

    // "a\r\nb" gives "a" with start moving from 0 to 3, then "b" with start moving to 5, past the
    // size of 4. A line end at the very end of the file therefore adds no empty last line.
    while (start < size)
    {
        size_t end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;

        Line line;
        line.number = ++number;
        const size_t length = end - start;
        // Length is tested first, so an overlong line is not decoded at all.
        if (length > (size_t) maxLineBytes)
            line.tooLong = true;
        else if (! isUtf8Text (data + start, length))
            line.notUtf8 = true;
        else
            line.text = juce::String::fromUTF8 (data + start, (int) length);
        lines.push_back (std::move (line));

        // CR LF is one line end.
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

// The pointer leads into this object's own vector and must not outlive it.
const TextFileLines::Line* TextFileLines::FindFirstNotUtf8() const noexcept
{
    for (const auto& line : lines)
        if (line.notUtf8)
            return &line;
    return nullptr;
}

juce::String TextFileLines::DescribeStatus() const
{
    switch (status)
    {
        case Status::Read:       return "read";
        case Status::Missing:    return "the file does not exist";
        case Status::Unreadable: return "the file cannot be read";
        case Status::TooLarge:   return "the file is too large";
        case Status::NotUtf8:    return "the file is UTF-16 text, not UTF-8";
    }
    return {};
}
