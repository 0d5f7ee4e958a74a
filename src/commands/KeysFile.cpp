#include "commands/KeysFile.h"

#include "commands/CommandTextFiles.h"
#include "core/FileUtils.h"


namespace
{
/** The file's value of input flags that means "none". */
constexpr int32_t noFlags = -1;

/** Splits text at every separator outside double quotes; the quotes stay. */
juce::StringArray splitOutsideQuotes (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    juce::String current;
    bool quoted = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"')
            quoted = ! quoted;
        if (c == separator && ! quoted)
        {
            parts.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    parts.add (current);
    return parts;
}

/** Where the leading integer of text begins: after blanks, an optional
    minus sign; npos when no digit follows. */
int leadingIntegerStart (const juce::String& text)
{
    int i = 0;
    while (i < text.length() && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;
    const int digits = i < text.length() && text[i] == '-' ? i + 1 : i;
    return digits < text.length() && juce::CharacterFunctions::isDigit (text[digits]) ? i : -1;
}

/** The leading integer of text (blanks, an optional minus sign and decimal
    digits; what follows is ignored), 0 when there is none. Too many digits
    wrap around instead of overflowing. */
int64_t leadingInteger (const juce::String& text)
{
    int i = leadingIntegerStart (text);
    if (i < 0)
        return 0;
    const bool negative = text[i] == '-';
    if (negative)
        ++i;
    uint64_t value = 0;
    for (; i < text.length() && juce::CharacterFunctions::isDigit (text[i]); ++i)
        value = value * 10u + (uint64_t) (text[i] - '0');
    return (int64_t) (negative ? 0u - value : value);
}
} // namespace

bool KeysFile::ParseLine (const juce::String& line, juce::String& path, Binding& binding, juce::String& reason)
{
    reason.clear();
    if (line.trim().isEmpty())
        return false;

    const auto text = line.startsWith ("Jog ") ? "Jog/" + line : line;
    const auto tokens = splitOutsideQuotes (text, '=');
    if (tokens.size() != 2)
    {
        reason = tokens.size() < 2 ? "no \"=\"" : "more than one \"=\"";
        return false;
    }

    // The first three parts count; what is not a number in them is skipped
    // over, as the file has always been read, so that a stray blank or a
    // hand-written "0x" never costs a command its key.
    const auto parts = splitOutsideQuotes (tokens[1], '/');
    Binding b;
    b.key = leadingInteger (parts[0]);
    if (parts.size() >= 2)
        b.alias = parts[1].unquoted().toUpperCase();
    if (parts.size() >= 3)
    {
        b.flags = parts[2].getHexValue32();
        if (b.flags == noFlags)
            b.flags = 0;
    }
    if (parts[0].trim().isNotEmpty() && leadingIntegerStart (parts[0]) < 0)
        reason = "the key is no decimal number, the command has no key";

    path = tokens[0];
    binding = b;
    return true;
}

KeysFile::Contents KeysFile::Parse (const juce::String& text)
{
    Contents contents;
    juce::StringArray lines;
    lines.addLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        juce::String path, reason;
        Binding binding;
        if (ParseLine (lines[i], path, binding, reason))
        {
            binding.lineNumber = i + 1;
            contents.bindings[path] = binding;
        }
        if (reason.isNotEmpty())
            contents.badLines.push_back ({ i + 1, lines[i], reason });
    }
    return contents;
}

bool KeysFile::Read (const juce::File& file, Contents& contents, juce::String& error)
{
    contents = {};
    if (! file.exists())
        return true;

    juce::MemoryBlock bytes;
    if (! Corvantix::ReadRegularFile (file.getFullPathName(), maxFileBytes, bytes, error))
        return false;
    contents = Parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    return true;
}

juce::String KeysFile::FormatLine (const juce::String& path, int64_t key, const juce::String& alias, int32_t flags)
{
    // A quote inside the alias would end the quoted part early.
    const auto cleanAlias = alias.removeCharacters ("\"");
    const bool hasFlags = flags != 0 && flags != noFlags;

    auto line = path + "=" + juce::String (key);
    if (cleanAlias.isNotEmpty() || hasFlags)
        line << "/\"" << cleanAlias << "\"";
    if (hasFlags)
        line << "/" << juce::String::toHexString ((juce::int64) (uint32_t) flags).toUpperCase();
    return line;
}

bool KeysFile::Write (const juce::File& file, const std::vector<Line>& lines, juce::String& error)
{
    juce::String text;
    for (const auto& l : lines)
        if (l.key != 0 || l.alias.isNotEmpty() || (l.flags != 0 && l.flags != noFlags))
            text << FormatLine (l.path, l.key, l.alias, l.flags) << "\n";
    return CommandTextFiles::ReplaceFile (file, text, error);
}
