#include "core/FileUtils.h"

#include <cstring>
#include <memory>

namespace Corvantix
{
namespace
{
struct FileCloser
{
    void operator() (FILE* f) const { std::fclose (f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
} // namespace

//==============================================================================
bool FileExists (const char* path)
{
    if (path == nullptr)
        return false;
    FilePtr f (std::fopen (path, "rb"));
    return f != nullptr;
}

bool FileExists (const std::string& path) { return FileExists (path.c_str()); }

bool FileExistsUtf8 (const juce::String& path) { return FileExists (path.toRawUTF8()); }

FILE* FOpen (const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    return std::fopen (path, mode);
}

FILE* FOpen (const std::string& path, const char* mode) { return FOpen (path.c_str(), mode); }

FILE* FOpenUtf8 (const juce::String& path, const juce::String& mode)
{
    return std::fopen (path.toRawUTF8(), mode.toRawUTF8());
}

char* CopyUtf8ToBuffer (const juce::String& text, char* buffer, size_t n)
{
    if (buffer != nullptr)
        std::strncpy (buffer, text.toRawUTF8(), n);
    return buffer;
}

//==============================================================================
bool GetFileLength (const char* path, uint32_t& length, bool binary)
{
    return GetFileLengthUpTo (path, length, binary, UINT32_MAX);
}

bool GetFileLengthUpTo (const char* path, uint32_t& length, bool binary, uint32_t maxLength)
{
    length = 0;
    if (path == nullptr)
        return false;

    FilePtr f (std::fopen (path, binary ? "rb" : "r"));
    if (f == nullptr)
        return false;

    constexpr size_t blockBytes = 65536;
    std::unique_ptr<char[]> block (new char[blockBytes]);
    for (;;)
    {
        const size_t n = std::fread (block.get(), 1, blockBytes, f.get());
        if (n > maxLength - length)
            return false;
        length += static_cast<uint32_t> (n);

        if (n < blockBytes)
            return std::feof (f.get()) != 0 && std::ferror (f.get()) == 0;
    }
}

int CompareTextFiles (const char* pathA, const char* pathB)
{
    if (pathA == nullptr || pathB == nullptr)
        return -1;

    FilePtr a (std::fopen (pathA, "rb"));
    FilePtr b (std::fopen (pathB, "rb"));
    if (a == nullptr || b == nullptr)
        return -1;

    constexpr int lineBytes = 260;
    char lineA[lineBytes];
    char lineB[lineBytes];
    for (int line = 1;; ++line)
    {
        const bool gotA = std::fgets (lineA, lineBytes, a.get()) != nullptr;
        const bool gotB = std::fgets (lineB, lineBytes, b.get()) != nullptr;
        if (! gotA && ! gotB)
            return 0;
        if (gotA != gotB || std::strcmp (lineA, lineB) != 0)
            return line;
    }
}
} // namespace Corvantix
