/*
 * Serves program lines from an open file or from a caller's provider, without holding the text
 * itself. The file source makes one pass at load to note where each line starts, then seeks to the
 * noted offset for every request, so the handle has to stay open between calls. The callback
 * source passes each request on and remembers only whether the previous line had text, which makes
 * its answers depend on the order of the calls.
 */
#include "interpreter/source/SourceFile.h"

#include "core/FileUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Interpreter
{

namespace
{
    constexpr int fileLineRead = 511;

    /** Cuts a line read from the file before its terminator. */
    size_t withoutTerminator (const char* text, size_t length)
    {
        while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
            --length;
        return length;
    }
}

SourceFile::SourceFile() = default;

SourceFile::~SourceFile()
{
    Clear();
}

void SourceFile::Clear()
{
    if (file != nullptr)
        std::fclose (file);

    file = nullptr;
    offsets.clear();
    offsets.shrink_to_fit();
    fileSize = 0;
    utf8 = false;
    longestLine = 0;
}

int SourceFile::GetPosition()
{
    return file != nullptr ? (int) std::ftell (file) : 0;
}

bool SourceFile::SetPosition (int newPosition)
{
    return file != nullptr && std::fseek (file, newPosition, SEEK_SET) == 0;
}

int SourceFile::LoadFromFile (std::FILE* newFile)
{
    // Clearing comes before the null check, so even a null file drops the former text and closes
    // the former handle.
    Clear();

    if (newFile == nullptr)
        return -1;

    file = newFile;

    if (std::fseek (file, 0, SEEK_END) != 0)
    {
        Clear();
        return -1;
    }
    fileSize = (int) std::ftell (file);
    std::fseek (file, 0, SEEK_SET);

    // Has to run before the loop: the first line's offset is wherever this call leaves the file.
    utf8 = Corvantix::SkipUtf8Bom (file);

    char buffer[fileLineRead + 1];

    for (;;)
    {
        // Taken before fgets moves the file on. A line of 600 characters and its LF gives two
        // entries: the first 511 characters, then the other 89 with the LF.
        const long start = std::ftell (file);
        if (std::fgets (buffer, (int) sizeof (buffer), file) == nullptr)
            break;

        offsets.push_back ((int) start);
        longestLine = std::max (longestLine, (int) withoutTerminator (buffer, std::strlen (buffer)));
    }

    if (std::ferror (file))
    {
        Clear();
        return -1;
    }

    return fileSize;
}

std::string SourceFile::GetLine (int n)
{
    char buffer[fileLineRead + 1];
    return GetLineText (n, buffer, (int) sizeof (buffer)) >= 0 ? std::string (buffer) : std::string();
}

int SourceFile::GetLineText (int n, char* buffer, int bufferSize)
{
    if (buffer == nullptr)
        return -1;

    if (bufferSize > 0)
        buffer[0] = 0;

    if (file == nullptr || n < 0 || n >= (int) offsets.size() || bufferSize <= 0)
        return -1;

    // An error mark left by an earlier read would otherwise stay on the handle, which is shared by
    // all requests.
    std::clearerr (file);
    if (std::fseek (file, offsets[(size_t) n], SEEK_SET) != 0)
        return -1;

    // Read no further than this line, and never past the caller's buffer.
    const int room = std::min (bufferSize, fileLineRead + 1);
    if (std::fgets (buffer, room, file) == nullptr)
    {
        buffer[0] = 0;
        return -1;
    }

    const size_t length = withoutTerminator (buffer, std::strlen (buffer));
    buffer[length] = 0;
    return (int) length;
}

//==============================================================================
SourceCallback::SourceCallback (SourceLineProviderCls* p)
    : provider (p)
{
}

SourceCallback::~SourceCallback() = default;

int SourceCallback::GetSize()
{
    return provider != nullptr ? std::abs (provider->GetLineCount()) : 0;
}

void SourceCallback::Clear()
{
    previousHadText = true;
    longestLine = 0;
}

int SourceCallback::GetLineCount()
{
    return provider != nullptr ? provider->GetLineCount() : 0;
}

std::string SourceCallback::GetLine (int n)
{
    if (provider == nullptr)
        return {};

    std::string line = provider->GetLine (n);

    if (! line.empty())
    {
        previousHadText = true;
        return line;
    }

    // The lines "X1", "", "" read as "X1", "G9", "". Each call moves this flag, so a caller has to
    // ask for each line once and in order; asking again for the same empty line gives "" instead
    // of "G9".
    const bool exactStop = previousHadText;
    previousHadText = false;
    return exactStop ? std::string ("G9") : std::string();
}

int SourceCallback::GetLineText (int n, char* buffer, int bufferSize)
{
    if (buffer == nullptr)
        return -1;

    const std::string line = GetLine (n);

    // The equal case is refused too, because the NUL needs a byte: "G9" takes a buffer of 3.
    if ((int) line.size() >= bufferSize)
    {
        if (bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }

    std::memcpy (buffer, line.data(), line.size());
    buffer[line.size()] = 0;
    return (int) line.size();
}

int SourceCallback::LoadFromFile (std::FILE* f)
{
    // The source takes the handle over even though it cannot load from it, so it is closed here.
    if (f != nullptr)
        std::fclose (f);
    return -1;
}

} // namespace Interpreter
