#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <string>

/** File helpers of the utility layer: open files by paths given as narrow UTF-8
    text, wide text (one code point per wchar_t) or framework strings, test
    whether a file can be read, count a file's bytes and compare two text files
    line by line.

    All access goes through the platform library's streams (fopen and the calls
    that follow); the caller closes the streams it gets. Nothing is kept between
    calls, and failures are results (null streams, false, -1), never reports. */
namespace Corvantix
{
/** True when the file opens for reading in binary mode ("rb"); the stream is
    closed again. As with fopen, a folder counts as readable. */
bool FileExists (const char* path);
bool FileExists (const std::string& path);
/** The same for a framework string (its UTF-8 bytes). */
bool FileExistsUtf8 (const juce::String& path);

/** The stream fopen returns for the path and mode, or null. */
FILE* FOpen (const char* path, const char* mode);
FILE* FOpen (const std::string& path, const char* mode);
/** fopen of the UTF-8 bytes of path and mode. */
FILE* FOpenUtf8 (const juce::String& path, const juce::String& mode);

/** Copies the UTF-8 bytes of text into buffer with the semantics of strncpy:
    at most n bytes, the rest of the n bytes filled with zero bytes, and no
    terminating zero when the text has n bytes or more. Returns buffer. */
char* CopyUtf8ToBuffer (const juce::String& text, char* buffer, size_t n);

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
} // namespace Corvantix
