#include "core/ReplacingFileWriter.h"

#include "core/FileUtils.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

namespace Corvantix
{
ReplacingFileWriter::ReplacingFileWriter (const std::wstring& path)
{
    if (path.empty())
        return;

    // A path that does not survive the conversion would name another file.
    const std::string utf8 = WideToUtf8 (path);
    if (Utf8ToWide (utf8) != path || utf8.find ('\0') != std::string::npos)
        return;

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (utf8.c_str()));
    if (target.isDirectory())
        return;

    temp = std::make_unique<juce::TemporaryFile> (target);
    file = FOpenUtf8 (temp->getFile().getFullPathName(), "wb");
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    if (file != nullptr)
        std::fclose (file);
    // The temporary file's destructor deletes what is left of it.
}

std::string ReplacingFileWriter::GetTemporaryPath() const
{
    return temp != nullptr ? temp->getFile().getFullPathName().toStdString() : std::string();
}

bool ReplacingFileWriter::Write (const void* data, std::size_t size) noexcept
{
    if (file == nullptr)
    {
        failed = true;
        return false;
    }
    if (size == 0)
        return true;
    if (std::fwrite (data, 1, size, file) != size)
        failed = true;
    return ! failed;
}

bool ReplacingFileWriter::Commit()
{
    if (file == nullptr)
        return false;

    bool ok = ! failed;
    if (std::fflush (file) != 0 || std::ferror (file) != 0)
        ok = false;
    if (std::fclose (file) != 0)
        ok = false;
    file = nullptr;

    if (! ok)
        return false;
    return temp->overwriteTargetFileWithTemporary();
}
} // namespace Corvantix
