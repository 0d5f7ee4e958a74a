/*
 * Reads whole text files and writes them through ReplacingFileWriter. SaveTextFile makes the
 * folder and unifies the line ends, then hands over to ReplaceFile, which writes the text as
 * given.
 */
#include "commands/CommandTextFiles.h"
#include "core/TextEncoding.h"

#include "core/ReplacingFileWriter.h"

juce::String CommandTextFiles::LoadTextFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return file.loadFileAsString();
}

bool CommandTextFiles::SaveTextFile (const juce::File& file, const juce::String& text, bool overwrite)
{
    if (! overwrite && file.exists())
        return true;

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    if (! folder.isDirectory())
        return false;

    // The reason for a failure ends here; a caller that needs it uses ReplaceFile.
    juce::String error;
    return ReplaceFile (file, WithCrLfLineEnds (text), error);
}

bool CommandTextFiles::ReplaceFile (const juce::File& file, const juce::String& utf8Text, juce::String& error)
{
    const std::wstring path (file.getFullPathName().toWideCharPointer());
    Corvantix::ReplacingFileWriter writer (path);
    const auto bytes = utf8Text.toStdString();
    if (writer.Write (bytes) && writer.Commit())
        return true;

    error = Corvantix::ExternalUtf8ToJuceString (writer.GetErrorText());
    return false;
}

juce::String CommandTextFiles::WithCrLfLineEnds (const juce::String& text)
{
    // CR LF shrinks to LF first, otherwise its CR would count as a line end of its own:
    // "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
}
