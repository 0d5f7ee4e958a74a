/*
 * Reads, splits and writes the text files behind the interpreter's tables. The file from
 * OpenForReading goes through ReadRecords to ReadLimited, which closes it, and SplitLines then
 * cuts the text into the lines that records parse. Record parsers use SplitComment, and the
 * formatting helpers serve both record lines and log messages. The class holds no data, so calls
 * share nothing but the log.
 */
#include "interpreter/state/TableFileCls.h"

#include "core/AppServices.h"
#include "core/FileUtils.h"
#include "core/NumberUtils.h"
#include "core/ReplacingFileWriter.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <charconv>

static juce::String ToJuce (const std::wstring& path)
{
    return juce::String (path.c_str());
}

FILE* TableFileCls::OpenForReading (const std::wstring& path)
{
    if (path.empty())
        return nullptr;
    return Corvantix::FOpenUtf8 (ToJuce (path), "rb");
}

// Takes over the file: it is closed on both results, so the caller must not use it again. A null
// file reads as empty text and gives true.
bool TableFileCls::ReadLimited (FILE* file, std::string& text)
{
    text.clear();
    if (file == nullptr)
        return true;

    char block[4096];
    size_t got;
    bool fits = true;
    while ((got = std::fread (block, 1, sizeof (block), file)) > 0)
    {
        // Checked before appending, so text never grows past the limit; a file of exactly
        // maxFileBytes still fits.
        if (text.size() + got > maxFileBytes)
        {
            fits = false;
            break;
        }
        text.append (block, got);
    }

    std::fclose (file);
    // Swapping with an empty string gives the memory back, where clear could keep the capacity.
    if (! fits)
        std::string().swap (text);
    return fits;
}

void TableFileCls::LogTooLarge (const std::string& label)
{
    LogAttention (label + " is larger than " + FormatInt ((int32_t) (maxFileBytes / (1024u * 1024u)))
                  + " MB, more than any table holds, and is not read");
}

std::string TableFileCls::LineHead (const std::string& line)
{
    constexpr size_t shown = 80;
    return line.size() <= shown ? line : line.substr (0, shown) + "...";
}

std::vector<std::string> TableFileCls::SplitLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;

    while (start < text.size())
    {
        size_t end = text.find ('\n', start);
        const bool hasLineFeed = end != std::string::npos;
        if (! hasLineFeed)
            end = text.size();

        size_t stop = end;
        if (hasLineFeed && stop > start && text[stop - 1] == '\r')
            --stop;

        lines.push_back (text.substr (start, stop - start));
        start = hasLineFeed ? end + 1 : end;
    }

    return lines;
}

// The first semicolon ends the record even inside double quotes, as quotes are not looked at here.
// "T1 D6;end" gives "T1 D6" and the comment "end".
std::string TableFileCls::SplitComment (const std::string& lineIn, std::string& comment)
{
    std::string line (lineIn);
    while (! line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();

    const size_t semicolon = line.find (';');
    if (semicolon != std::string::npos)
    {
        comment = line.substr (semicolon + 1);
        comment = comment.substr (0, comment.find_first_of ("\r\n"));
        line.resize (semicolon);
    }
    return line;
}

bool TableFileCls::IsBlank (const std::string& line)
{
    return line.find_first_not_of (" \t") == std::string::npos;
}

bool TableFileCls::WriteReplacing (const std::wstring& path, const std::string& content, std::string& errorText)
{
    Corvantix::ReplacingFileWriter writer (path);
    // Commit runs only after a complete write, so a failed write never replaces the target.
    const bool written = writer.Write (content) && writer.Commit();
    errorText = written ? std::string() : writer.GetErrorText();
    return written;
}

std::string TableFileCls::FormatInt (int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    // to_chars writes no terminating zero, so the length comes from result.ptr. The longest value,
    // -2147483648, needs 11 characters.
    return std::string (buffer, result.ptr);
}

std::string TableFileCls::FormatNumber (double value)
{
    char buffer[64];
    const int length = Corvantix::SPrintDoubleBuf (buffer, (int) sizeof (buffer), value);
    return length > 0 ? std::string (buffer, (size_t) length) : std::string();
}

std::string TableFileCls::PathText (const std::wstring& path)
{
    return ToJuce (path).toStdString();
}

void TableFileCls::LogAttention (const std::string& text)
{
    // The text can hold a file's bytes: the system's own decoder takes them
    // with their length and marks what is not UTF-8.
    Corvantix::GetAppServices().LogAppend ("|!" + Corvantix::StdToJuceString (text), true);
}
