/*
 * Works on files through fopen, opendir or, for the size-limited read, a raw descriptor, with
 * paths as UTF-8 bytes. Wide paths first pass through widePathToUtf8, which refuses a path rather
 * than shorten it, and then take the narrow route. The listings share forEachEntry, the one place
 * that reads folders and decides which entries count; the recursive ones reach it through
 * listRecursive and add just the name test and the append. No state is kept between calls.
 */
#include "core/FileUtils.h"

#include "core/StringUtils.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>

namespace Corvantix
{
namespace
{
// unique_ptr runs this deleter only for a non-null pointer, so a failed fopen needs no special
// handling.
struct FileCloser
{
    void operator() (FILE* f) const { std::fclose (f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

/** Room for a converted wide path, its zero byte included. */
constexpr int pathBufferBytes = 4096;

bool hasZeroInside (const std::string& s) { return s.find ('\0') != std::string::npos; }
bool hasZeroInside (const std::wstring& s) { return s.find (L'\0') != std::wstring::npos; }

/** UTF-8 of a wide text, character by character with the UTF-8 encoder step,
    into at most maxBytes bytes. False (errno set) when a character cannot be
    encoded or the result does not fit: the caller must not use a path that
    names something else than it was given. */
bool wideToUtf8Exact (const wchar_t* text, std::string& out, int maxBytes)
{
    // The limit is checked before each append, so a character is added whole or not at all; after
    // a failure out still holds the characters before it. With a limit of 4095, a two-byte
    // character fits after 4093 bytes but is refused after 4094.
    out.clear();
    char scratch[8];
    for (; *text != 0; ++text)
    {
        const int n = Utf8Encode (nullptr, scratch, static_cast<std::uint32_t> (*text), static_cast<int> (sizeof (scratch)));
        if (n < 0)
        {
            errno = EILSEQ;
            return false;
        }
        if (static_cast<int> (out.size()) + n > maxBytes)
        {
            errno = ENAMETOOLONG;
            return false;
        }
        out.append (scratch, static_cast<size_t> (n));
    }
    return true;
}

bool widePathToUtf8 (const wchar_t* path, std::string& out)
{
    // One byte of the buffer size is kept for the ending zero. A null path gives false without
    // setting errno.
    return path != nullptr && wideToUtf8Exact (path, out, pathBufferBytes - 1);
}

bool widePathToUtf8 (const std::wstring& path, std::string& out)
{
    // The conversion stops at the first zero, so L"a\0b" would become "a" and name another file;
    // this test has to come first.
    if (hasZeroInside (path))
    {
        errno = EINVAL;
        return false;
    }
    return widePathToUtf8 (path.c_str(), out);
}

std::string joinPath (const std::string& folder, const std::string& name)
{
    if (! folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder + name;
    return folder + "/" + name;
}

/** Calls visit for every entry of the folder that is a regular file or a
    folder and whose name is neither empty nor begins with "." (in the order
    the system delivers them), with the name, the full path and whether it is
    a folder. Nothing happens when the folder cannot be opened. */
void forEachEntry (const std::string& folder,
                   const std::function<void (const std::string&, const std::string&, bool)>& visit)
{
    DIR* dir = opendir (folder.c_str());
    if (dir == nullptr)
        return;

    while (const dirent* entry = readdir (dir))
    {
        const std::string name (entry->d_name);
        // This also drops "." and "..", without which listRecursive would descend into the same
        // folder or its parent again and again.
        if (name.empty() || name[0] == '.')
            continue;
        // Only the type the directory entry reports counts; a file system that
        // reports none (DT_UNKNOWN) lists nothing.
        if (entry->d_type != DT_REG && entry->d_type != DT_DIR)
            continue;
        // The folder stays open while visit runs, so a recursive walk holds one open directory
        // handle for each level it is in.
        visit (name, joinPath (folder, name), entry->d_type == DT_DIR);
    }
    closedir (dir);
}

void listRecursive (const std::string& folder, const std::function<void (const std::string&, const std::string&)>& add)
{
    // A link to a folder is not reported as a folder, so the walk cannot loop through one. A
    // sub-folder that will not open is passed over and its siblings are still listed.
    forEachEntry (folder, [&] (const std::string& name, const std::string& path, bool isFolder) {
        if (isFolder)
            listRecursive (path, add);
        else
            add (name, path);
    });
}
} // namespace

//==============================================================================
bool FileExists (const char* path)
{
    if (path == nullptr)
        return false;
    // Only a real open answers the question: a file that exists but may not be read gives false.
    FilePtr f (std::fopen (path, "rb"));
    return f != nullptr;
}

bool FileExists (const std::string& path)
{
    if (hasZeroInside (path))
        return false;
    return FileExists (path.c_str());
}

bool FileExistsW (const wchar_t* path)
{
    std::string utf8;
    return widePathToUtf8 (path, utf8) && FileExists (utf8.c_str());
}

bool FileExistsW (const std::wstring& path)
{
    std::string utf8;
    return widePathToUtf8 (path, utf8) && FileExists (utf8.c_str());
}

bool FileExistsUtf8 (const juce::String& path) { return FileExists (path.toRawUTF8()); }

FILE* FOpen (const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    return std::fopen (path, mode);
}

FILE* FOpen (const std::string& path, const char* mode)
{
    if (hasZeroInside (path))
    {
        errno = EINVAL;
        return nullptr;
    }
    return FOpen (path.c_str(), mode);
}

FILE* FOpenW (const wchar_t* path, const char* mode)
{
    std::string utf8;
    return widePathToUtf8 (path, utf8) ? FOpen (utf8.c_str(), mode) : nullptr;
}

FILE* FOpenW (const std::wstring& path, const char* mode)
{
    std::string utf8;
    return widePathToUtf8 (path, utf8) ? FOpen (utf8.c_str(), mode) : nullptr;
}

FILE* FOpenUtf8 (const juce::String& path, const juce::String& mode)
{
    return std::fopen (path.toRawUTF8(), mode.toRawUTF8());
}

char* CopyUtf8ToBuffer (const juce::String& text, char* buffer, size_t n)
{
    // A null buffer is allowed: nothing is copied and null comes back. With n = 4, "abc" is stored
    // with its zero and "abcd" without one.
    if (buffer != nullptr)
        std::strncpy (buffer, text.toRawUTF8(), n);
    return buffer;
}

//==============================================================================
void ListFiles (StringList& list, const std::string& folder, bool fullPath,
                const std::string& suffix, const std::string& prefix)
{
    forEachEntry (folder, [&] (const std::string& name, const std::string& path, bool isFolder) {
        if (! isFolder && StrEndsWith (name, suffix) && StrStartsWith (name, prefix))
            list.AddText (fullPath ? path : name);
    });
}

void ListFilesW (WStringList& list, const std::wstring& folder, bool fullPath,
                 const std::wstring& suffix, const std::wstring& prefix)
{
    std::string utf8Folder;
    if (! widePathToUtf8 (folder, utf8Folder))
        return;

    forEachEntry (utf8Folder, [&] (const std::string& name, const std::string& path, bool isFolder) {
        if (isFolder)
            return;
        // Suffix and prefix are wide, so the name is converted before the test; the path is
        // converted only for a match.
        const std::wstring wideName = Utf8ToWide (name);
        if (WStrEndsWith (wideName, suffix) && WStrStartsWith (wideName, prefix))
            list.AddText (fullPath ? Utf8ToWide (path) : wideName);
    });
}

void ListFilesRecursive (StringList& list, const std::string& folder,
                         const std::string& suffix, const std::string& prefix)
{
    listRecursive (folder, [&] (const std::string& name, const std::string& path) {
        if (StrEndsWith (name, suffix) && StrStartsWith (name, prefix))
            list.AddText (path);
    });
}

void ListFilesRecursiveW (WStringList& list, const std::wstring& folder,
                          const std::wstring& suffix, const std::wstring& prefix)
{
    std::string utf8Folder;
    if (! widePathToUtf8 (folder, utf8Folder))
        return;

    listRecursive (utf8Folder, [&] (const std::string& name, const std::string& path) {
        const std::wstring wideName = Utf8ToWide (name);
        if (WStrEndsWith (wideName, suffix) && WStrStartsWith (wideName, prefix))
            list.AddText (Utf8ToWide (path));
    });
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
        // length never exceeds maxLength, so the subtraction cannot wrap. With maxLength 100000
        // and a file of 150000 bytes, the first block gives 65536; the second exceeds the
        // remaining 34464, and length stays at 65536.
        if (n > maxLength - length)
            return false;
        length += static_cast<uint32_t> (n);

        // A short block means the end or a read error, and the stream's flags tell which. A file
        // of exactly 65536 bytes needs a second read, which returns 0 and ends here.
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
        // gotA != gotB is tested first, since the buffer of the file that has ended holds no new
        // line to compare.
        if (gotA != gotB || std::strcmp (lineA, lineB) != 0)
            return line;
    }
}

bool SkipUtf8Bom (FILE* file)
{
    char bom[utf8BomSize] = {};
    const size_t got = std::fread (bom, 1, sizeof (bom), file);
    if (SniffByteOrderMark (bom, got) == ByteOrderMark::utf8)
        return true;
    // A file shorter than three bytes has set the end-of-file flag here. Going back to the start
    // needs a stream that can seek.
    std::clearerr (file);
    std::fseek (file, 0, SEEK_SET);
    return false;
}
bool ReadRegularFile (const juce::String& path, int64_t maxBytes, juce::MemoryBlock& bytes,
                      juce::String& error, bool* tooLarge)
{
    bytes.reset();
    if (tooLarge != nullptr)
        *tooLarge = false;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type check below
    // can refuse it; O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = std::strerror (errno);
        return false;
    }
    const auto refuseSize = [&] {
        error = "larger than " + juce::String (maxBytes) + " bytes";
        if (tooLarge != nullptr)
            *tooLarge = true;
        return false;
    };
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the path is replaced in between. Later failures only clear ok, so control still reaches the
    // close.
    bool ok = ::fstat (fd, &info) == 0;
    if (! ok)
        error = std::strerror (errno);
    else if (! S_ISREG (info.st_mode))
        error = "not a regular file", ok = false;
    else if ((int64_t) info.st_size > maxBytes)
        ok = refuseSize();

    char block[8192];
    while (ok)
    {
        const auto n = ::read (fd, block, sizeof (block));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = std::strerror (errno), ok = false;
        if (n <= 0)
            break;
        // A file can report size 0 and still deliver data, so the bytes read are counted too; at
        // most one block beyond the limit is held before the refusal.
        bytes.append (block, (size_t) n);
        // The file may grow while it is read.
        if ((int64_t) bytes.getSize() > maxBytes)
            ok = refuseSize();
    }
    ::close (fd);
    // A failure part-way drops what was read, so the caller gets no truncated content.
    if (! ok)
        bytes.reset();
    return ok;
}
} // namespace Corvantix
