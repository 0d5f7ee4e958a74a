#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A text file of the profile read whole and cut into lines, with the checks
    that the language files and the toolbar button files need before any line
    is interpreted: the file exists and can be read, is not unreasonably large,
    and is UTF-8 text. Each line says whether it was too long or held bytes
    that are not UTF-8, so the caller can report it by number and go on.

    Lines end with LF, CR LF or CR; a UTF-8 byte order mark at the start is
    skipped. A NUL byte, a byte sequence that is not UTF-8 and a code point
    that UTF-8 may not carry (surrogates, values above U+10FFFF) mark the line
    as not UTF-8; a file that starts with a UTF-16 byte order mark is refused
    as a whole. Reading has no side effects; any thread. */
class TextFileLines
{
public:
    enum class Status
    {
        Read,           ///< the lines are there (possibly none)
        Missing,        ///< no file of that name
        Unreadable,     ///< the file exists but could not be read
        TooLarge,       ///< larger than the limit; nothing was read
        NotUtf8         ///< a UTF-16 file (byte order mark); nothing was read
    };

    struct Line
    {
        int number = 0;         ///< 1-based line number in the file
        juce::String text;      ///< the line without its end; empty when too long or not UTF-8
        bool tooLong = false;   ///< more bytes than the line limit
        bool notUtf8 = false;   ///< held bytes that are not UTF-8 text
    };

    /** Reads file; lines of more than maxLineBytes bytes and files of more
        than maxFileBytes bytes are refused as described above. */
    static TextFileLines Read (const juce::File& file, int maxLineBytes, juce::int64 maxFileBytes);

    Status GetStatus() const noexcept { return status; }
    const std::vector<Line>& GetLines() const noexcept { return lines; }
    /** The first line that is not UTF-8, or null. */
    const Line* FindFirstNotUtf8() const noexcept;
    /** A short reason for a status other than Read, for log messages. */
    juce::String DescribeStatus() const;

private:
    void splitLines (const char* data, size_t size, int maxLineBytes);

    Status status = Status::Missing;
    std::vector<Line> lines;
};
