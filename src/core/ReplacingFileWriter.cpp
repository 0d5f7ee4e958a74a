#include "core/ReplacingFileWriter.h"

#include "core/FileUtils.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace Corvantix
{
namespace
{
    /** The system's text for the last failed call, or the fallback when it gives none. */
    std::string systemErrorText (int error, const char* fallback)
    {
        std::string text = error != 0 ? std::generic_category().message (error) : std::string();
        return text.empty() ? std::string (fallback) : text;
    }
}

ReplacingFileWriter::ReplacingFileWriter (const std::wstring& path)
{
    // A path that does not survive the conversion would name another file.
    const std::string utf8 = WideToUtf8 (path);
    if (path.empty() || Utf8ToWide (utf8) != path || utf8.find ('\0') != std::string::npos)
    {
        fail ("the path does not name a file");
        return;
    }

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile (Corvantix::ExternalUtf8ToJuceString (utf8));
    if (target.isDirectory())
    {
        fail ("the path is a folder");
        return;
    }

    temp = std::make_unique<juce::TemporaryFile> (target);
    errno = 0;
    file = FOpenUtf8 (temp->getFile().getFullPathName(), "wb");
    if (file == nullptr)
        fail (systemErrorText (errno, "the temporary file cannot be created"));
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    if (file != nullptr)
        std::fclose (file);
    // The temporary file's destructor deletes what is left of it.
}

bool ReplacingFileWriter::Write (const void* data, std::size_t size) noexcept
{
    if (file == nullptr)
    {
        fail ("writing failed");
        return false;
    }
    if (size == 0)
        return true;
    if (std::fwrite (data, 1, size, file) != size)
        fail ("writing failed");
    return ! failed;
}

bool ReplacingFileWriter::Commit()
{
    if (file == nullptr)
        return false;

    errno = 0;
    if (std::fflush (file) != 0 || std::ferror (file) != 0)
        fail (systemErrorText (errno, "writing failed"));
    // On the disc before the rename: otherwise a power cut soon after a save
    // can leave the renamed file empty, and the old one is gone.
    errno = 0;
    if (! failed && ::fsync (::fileno (file)) != 0)
        fail (systemErrorText (errno, "writing failed"));
    errno = 0;
    if (std::fclose (file) != 0)
        fail (systemErrorText (errno, "writing failed"));
    file = nullptr;

    if (failed)
        return false;
    if (! temp->overwriteTargetFileWithTemporary())
    {
        fail ("the file cannot be replaced");
        return false;
    }
    return true;
}

void ReplacingFileWriter::fail (std::string text)
{
    failed = true;
    if (errorText.empty())
        errorText = std::move (text);
}
} // namespace Corvantix
