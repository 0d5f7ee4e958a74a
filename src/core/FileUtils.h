#pragma once

#include "core/StringList.h"
#include "core/WStringList.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace juce
{
class MemoryBlock;
class String;
}

/** File helpers of the utility layer: open files by paths given as narrow UTF-8
    text, wide text (one code point per wchar_t) or framework strings, test
    whether a file can be read, list the regular files of a folder, count a
    file's bytes and compare two text files line by line.

    All access goes through the platform library's streams (fopen and the calls
    that follow); the caller closes the streams it gets. Nothing is kept between
    calls, and failures are results (null streams, false, -1), never reports.

    A path must name exactly one file: a string path with a zero character
    inside, or a wide path that does not convert to UTF-8 completely (a
    character beyond the encodable range, or more than 4095 bytes of UTF-8),
    opens nothing, since its shortened or altered form would name a different
    file. errno is then EINVAL, EILSEQ or ENAMETOOLONG. */
namespace Corvantix
{
/** True when the file opens for reading in binary mode ("rb"); the stream is
    closed again. As with fopen, a folder counts as readable. */
bool FileExists (const char* path);
bool FileExists (const std::string& path);
/** The same for a wide path (converted as FOpenW does). */
bool FileExistsW (const wchar_t* path);
bool FileExistsW (const std::wstring& path);
/** The same for a framework string (its UTF-8 bytes). */
bool FileExistsUtf8 (const juce::String& path);

/** The stream fopen returns for the path and mode, or null. */
FILE* FOpen (const char* path, const char* mode);
FILE* FOpen (const std::string& path, const char* mode);
/** fopen of the wide path converted to UTF-8 (at most 4095 bytes). */
FILE* FOpenW (const wchar_t* path, const char* mode);
FILE* FOpenW (const std::wstring& path, const char* mode);
/** fopen of the UTF-8 bytes of path and mode. */
FILE* FOpenUtf8 (const juce::String& path, const juce::String& mode);

/** Copies the UTF-8 bytes of text into buffer with the semantics of strncpy:
    at most n bytes, the rest of the n bytes filled with zero bytes, and no
    terminating zero when the text has n bytes or more. Returns buffer. */
char* CopyUtf8ToBuffer (const juce::String& text, char* buffer, size_t n);

//==============================================================================
// Folder listings. They append to the caller's list (through AddText) in the
// order the system delivers the entries, without sorting. Entries whose name
// begins with "." are skipped, and so are entries whose type the file system
// does not report. A name must end with the suffix and begin with the prefix
// (exact, case-sensitive; empty means any). Full paths are the folder, "/"
// unless the folder already ends with "/" or "\\", and the name. A folder that
// cannot be opened adds nothing.

/** The matching regular files of the folder: full paths when fullPath is set,
    else bare names. */
void ListFiles (StringList& list, const std::string& folder, bool fullPath,
                const std::string& suffix = {}, const std::string& prefix = {});
/** The same for wide texts; names and paths are converted from UTF-8. */
void ListFilesW (WStringList& list, const std::wstring& folder, bool fullPath,
                 const std::wstring& suffix = {}, const std::wstring& prefix = {});

/** The matching regular files of the folder and, depth first, of all its
    sub-folders, always as full paths. Symbolic links and other entries that
    are neither regular files nor folders are ignored. */
void ListFilesRecursive (StringList& list, const std::string& folder,
                         const std::string& suffix = {}, const std::string& prefix = {});
void ListFilesRecursiveW (WStringList& list, const std::wstring& folder,
                          const std::wstring& suffix = {}, const std::wstring& prefix = {});

//==============================================================================
/** Reads the whole file (mode "rb" when binary is set, else "r") in blocks of
    64 KiB and reports its length in bytes. True when the end was reached; false
    when the file cannot be opened, a read fails or the length would pass
    4,294,967,295 (length then holds what was counted before). */
bool GetFileLength (const char* path, uint32_t& length, bool binary);
/** GetFileLength with a lower limit than 4,294,967,295, for tests. */
bool GetFileLengthUpTo (const char* path, uint32_t& length, bool binary, uint32_t maxLength);

/** Compares two text files line by line (lines read with fgets into 260-byte
    buffers, so a longer line counts as several). 0 when both have the same
    lines, else the 1-based number of the first line that differs or that only
    one file has; -1 when either file cannot be opened. */
int CompareTextFiles (const char* pathA, const char* pathB);

/** Reads the whole file into bytes, only when it is a regular file (a link
    is followed) of at most maxBytes bytes: a device or a FIFO in its place
    would never end or never answer. The file is opened without waiting, so a
    FIFO is seen for what it is instead of blocking the caller. On failure
    bytes is empty, error holds a short reason ("not a regular file", "larger
    than N bytes" or the system's text) and tooLarge says whether the size was
    the reason. */
bool ReadRegularFile (const juce::String& path, int64_t maxBytes, juce::MemoryBlock& bytes,
                      juce::String& error, bool* tooLarge = nullptr);

/** Reads the first three bytes of a stream that stands at its start: true,
    and the stream after them, when they are a UTF-8 byte-order mark; otherwise
    false and the stream back at its start (its error flags cleared). */
bool SkipUtf8Bom (FILE* file);
} // namespace Corvantix
