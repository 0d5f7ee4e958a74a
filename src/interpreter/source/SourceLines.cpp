/*
 * Keeps program text as a list of strings and plays it back as one byte stream in which an LF
 * follows each line. Lines arrive by AddLine or from a file, and both add length + 1 to the byte
 * total so that it matches what Read delivers. The stream place is held twice, as a byte position
 * and as a line with an offset in it, and the two have to move together.
 */
#include "interpreter/source/SourceLines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Interpreter
{

SourceLines::SourceLines() = default;
SourceLines::~SourceLines() = default;

void SourceLines::Clear()
{
    lines.clear();
    lines.shrink_to_fit();
    totalBytes = 0;
    position = 0;
    readLine = 0;
    readOffset = 0;
    longestLine = 0;
}

bool SourceLines::SetPosition (int newPosition)
{
    if (newPosition == position)
        return true;

    // Only a rewind is possible besides staying put, since no byte position is translated back
    // into a line and an offset.
    if (newPosition != 0)
        throw std::invalid_argument ("Invalid position!");

    position = 0;
    readLine = 0;
    readOffset = 0;
    return true;
}

bool SourceLines::IsEnd()
{
    return readLine >= (int) lines.size();
}

int SourceLines::Read (char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;

    int copied = 0;

    while (copied < bufferSize && readLine < (int) lines.size())
    {
        const std::string& line = lines[(size_t) readLine];
        const int lineBytes = (int) line.size() + 1; // the LF that follows every line

        // The LF counts as the last byte of the line and may fall into a later call. With "G1" and
        // a buffer of 2, the first call copies both letters and leaves readOffset at 2; the next
        // finds n = 1 and textPart = 0 for this line, writes the LF and goes on to the next line.
        const int n = std::min (lineBytes - readOffset, bufferSize - copied);
        const int textPart = std::max (0, std::min (n, (int) line.size() - readOffset));

        if (textPart > 0)
            std::memcpy (buffer + copied, line.data() + readOffset, (size_t) textPart);
        if (n > textPart)
            buffer[copied + textPart] = '\n';

        copied += n;
        readOffset += n;
        position += n;

        if (readOffset >= lineBytes)
        {
            ++readLine;
            readOffset = 0;
        }
    }

    return copied;
}

std::string SourceLines::GetLine (int n)
{
    if (n < 0 || n >= (int) lines.size())
        return {};

    return lines[(size_t) n];
}

int SourceLines::GetLineText (int n, char* buffer, int bufferSize)
{
    if (buffer == nullptr)
        return -1;

    if (n < 0 || n >= (int) lines.size() || (int) lines[(size_t) n].size() >= bufferSize)
    {
        if (bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }

    const std::string& line = lines[(size_t) n];
    std::memcpy (buffer, line.data(), line.size());
    buffer[line.size()] = 0;
    return (int) line.size();
}

int SourceLines::AddLine (const std::string& line)
{
    lines.push_back (line);
    totalBytes += (int) line.size() + 1;
    return totalBytes;
}

int SourceLines::LoadFromFile (std::FILE* file)
{
    if (file == nullptr)
        return -1;

    char buffer[512];

    while (std::fgets (buffer, (int) sizeof (buffer), file) != nullptr)
    {
        size_t length = std::strlen (buffer);
        // Blanks and the control characters 9 to 13, among them tab, LF and CR, are cut from the
        // end only; leading blanks stay.
        while (length > 0 && (buffer[length - 1] == ' ' || (buffer[length - 1] >= 9 && buffer[length - 1] <= 13)))
            --length;

        lines.emplace_back (buffer, length);
        longestLine = std::max (longestLine, (int) length);
        totalBytes += (int) length + 1;
    }

    // The error state has to be asked for before fclose, after which the handle is no longer
    // valid.
    const bool failed = std::ferror (file) != 0;
    std::fclose (file);

    if (failed)
    {
        Clear();
        return -1;
    }

    lines.shrink_to_fit();
    return totalBytes;
}

} // namespace Interpreter
