#include "commands/KeysFile.h"

#include "commands/CommandTextFiles.h"

namespace
{
/** The file's value of input flags that means "none". */
constexpr int32_t noFlags = -1;
/** Decimal digits of the largest 64-bit key. */
constexpr int maxKeyDigits = 19;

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

bool isDecimalInteger (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    return digits.isNotEmpty() && digits.length() <= maxKeyDigits && digits.containsOnly ("0123456789");
}

bool isHexNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 8 && text.containsOnly ("0123456789abcdefABCDEF");
}
}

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

    const auto parts = splitOutsideQuotes (tokens[1], '/');
    if (parts.size() > 3)
    {
        reason = "more than three parts after \"=\"";
        return false;
    }

    Binding b;
    if (parts[0].isNotEmpty())
    {
        if (! isDecimalInteger (parts[0]))
        {
            reason = "the key is no decimal number";
            return false;
        }
        b.key = parts[0].getLargeIntValue();
    }
    if (parts.size() >= 2)
        b.alias = parts[1].unquoted().toUpperCase();
    if (parts.size() >= 3 && parts[2].isNotEmpty())
    {
        if (! isHexNumber (parts[2]))
        {
            reason = "the input flags are no hexadecimal number";
            return false;
        }
        b.flags = parts[2].getHexValue32();
        if (b.flags == noFlags)
            b.flags = 0;
    }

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
        else if (reason.isNotEmpty())
        {
            contents.badLines.push_back ({ i + 1, lines[i], reason });
        }
    }
    return contents;
}

bool KeysFile::Read (const juce::File& file, Contents& contents, juce::String& error)
{
    contents = {};
    if (! file.exists())
        return true;

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = in.getStatus().getErrorMessage();
        if (error.isEmpty())
            error = "the file cannot be opened";
        return false;
    }
    contents = Parse (in.readEntireStreamAsString());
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
