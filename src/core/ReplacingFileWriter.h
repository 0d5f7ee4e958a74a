#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace juce
{
class TemporaryFile;
}

namespace Corvantix
{
/** Writes a file so that a failure never leaves half a file in its place: the
    bytes go to a temporary file beside the target, and only Commit renames it
    over the target, after every write, the flush to the disc and the close
    have succeeded.
    Without a successful Commit the temporary file is deleted and the target
    stays as it was, and GetErrorText says what went wrong first.

    The path is a wide string (one code point per character) converted to UTF-8;
    a path that does not convert completely opens nothing. A relative path is
    taken from the current working directory. Used by one thread at a time. */
class ReplacingFileWriter
{
public:
    explicit ReplacingFileWriter (const std::wstring& path);
    ~ReplacingFileWriter();

    ReplacingFileWriter (const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator= (const ReplacingFileWriter&) = delete;

    /** True when the temporary file is open for writing. */
    bool IsOpen() const noexcept { return file != nullptr; }
    /** The open stream of the temporary file, or null; errors on it are seen by Commit. */
    std::FILE* GetFile() const noexcept { return file; }

    /** Writes the bytes; false (and Commit fails) when not all were written. */
    bool Write (const void* data, std::size_t size) noexcept;
    bool Write (const std::string& text) noexcept { return Write (text.data(), text.size()); }

    /** Flushes the temporary file to the disc, closes it and renames it over
        the target. False when the file was not open, any write failed, or
        flushing, closing or renaming failed. */
    bool Commit();

    /** Why opening, writing or Commit failed (the first failure; the system's
        text where it gives one); empty while nothing has failed. */
    const std::string& GetErrorText() const noexcept { return errorText; }

private:
    /** Marks the writer as failed; the first text given stays. */
    void fail (std::string text);

    std::unique_ptr<juce::TemporaryFile> temp;
    std::FILE* file = nullptr;
    bool failed = false;
    std::string errorText;
};
} // namespace Corvantix
