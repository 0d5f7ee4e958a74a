/*
 * Cuts a byte stream into lines and hands them out in pairs as a checked group code and its value,
 * with only a window of the file in memory. Next asks readLine for two lines per call; readLine
 * takes them from the unread bytes between begin and end and calls fill when no line feed is left
 * there. The message built by fail uses the current line count, so that count must be right when
 * it is called.
 */
#include "import/cad/DxfGroupReader.h"

#include <cstring>

namespace
{
constexpr size_t blockSize = 1 << 20;
constexpr char binarySignature[] = "AutoCAD Binary DXF";
}

DxfGroupReader::DxfGroupReader (std::FILE* f, juce::int64 s)
    : file (f), size (s), buffer (blockSize)
{
}

bool DxfGroupReader::fill()
{
    if (eof)
        return false;
    // Moving the unread tail to the front makes room first, so the buffer doubles only when one
    // unfinished line fills all of it.
    if (begin > 0)
    {
        std::memmove (buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == buffer.size())
        buffer.resize (buffer.size() * 2);
    const size_t n = std::fread (buffer.data() + end, 1, buffer.size() - end, file);
    if (n == 0)
        eof = true;
    end += n;
    return n > 0;
}

bool DxfGroupReader::readLine (std::string& text)
{
    for (;;)
    {
        // Taken anew on each pass, because fill may move the bytes or reallocate the buffer.
        const char* start = buffer.data() + begin;
        if (const void* feed = std::memchr (start, '\n', end - begin))
        {
            const size_t length = (size_t) (static_cast<const char*> (feed) - start);
            text.assign (start, length);
            begin += length + 1;
            consumed += (juce::int64) length + 1;
            break;
        }
        // A line longer than the whole block grows the block; no line of a
        // DXF file is that long, so this ends at the file's end.
        if (! fill())
        {
            // A last line without a line feed still counts as a line; only an empty window means
            // the end.
            if (begin == end)
                return false;
            text.assign (buffer.data() + begin, end - begin);
            consumed += (juce::int64) (end - begin);
            begin = end;
            break;
        }
    }
    ++line;
    if (! text.empty() && text.back() == '\r')
        text.pop_back();
    return true;
}

DxfGroupReader::Status DxfGroupReader::fail (const juce::String& why)
{
    error = "line " + juce::String (line) + ": " + why;
    return Status::error;
}

DxfGroupReader::Status DxfGroupReader::Next (int& code, std::string& value)
{
    if (! checkedStart)
    {
        checkedStart = true;
        fill();
        if (end - begin >= sizeof binarySignature - 1
            && std::memcmp (buffer.data() + begin, binarySignature, sizeof binarySignature - 1) == 0)
        {
            error = "binary DXF files are not supported";
            return Status::error;
        }
    }

    if (! readLine (codeText))
        return Status::end;
    // A failed read leaves the line count alone, so this error names the code's line.
    if (! readLine (value))
        return fail ("the file ends inside a group (it is cut short)");

    if (std::memchr (codeText.data(), 0, codeText.size()) != nullptr
        || std::memchr (value.data(), 0, value.size()) != nullptr)
        return fail ("binary data in a text DXF file");

    // The code: an integer, blanks around it allowed.
    size_t i = 0;
    while (i < codeText.size() && (codeText[i] == ' ' || codeText[i] == '\t'))
        ++i;
    // Stopping at nine digits keeps c within an int; a tenth digit stays unread and fails the
    // end-of-text test below.
    int c = 0, digits = 0;
    bool negative = false;
    if (i < codeText.size() && (codeText[i] == '-' || codeText[i] == '+'))
        negative = codeText[i++] == '-';
    while (i < codeText.size() && codeText[i] >= '0' && codeText[i] <= '9' && digits < 9)
        c = c * 10 + (codeText[i++] - '0'), ++digits;
    while (i < codeText.size() && (codeText[i] == ' ' || codeText[i] == '\t'))
        ++i;
    --line;   // the error names the code's line
    if (digits == 0 || i != codeText.size())
        return fail ("a group code was expected, not \"" + juce::String (codeText.substr (0, 40)) + "\"");
    if (negative || c > 1071)
        return fail ("group code " + juce::String (negative ? -c : c) + " is not a DXF group code");
    ++line;

    // Cut only after consumed has counted the full line, so GetPosition still matches the file.
    if (value.size() > maxValueLength)
        value.resize (maxValueLength);
    code = c;
    return Status::group;
}
