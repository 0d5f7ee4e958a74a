/*
 * Sorts single lines of a language file into kinds and cuts out their key and value. ParseLine
 * serves the full load, while ReadListName and IsSkippedBeforeName serve the search for a file's
 * name when languages are listed. No state is kept, so what a line means for later ones is up to
 * the caller.
 */
#include "text/LanguageFileParser.h"

#include <cstring>

namespace
{
    /** Everything after the prefix, with all ")" characters at its end removed
        (no further trimming: blanks inside belong to the value). */
    juce::String headerValue (const juce::String& line, const char* prefix)
    {
        return line.substring ((int) std::strlen (prefix)).trimCharactersAtEnd (")");
    }

    LanguageFileParser::ParsedLine parseEntry (const juce::String& line)
    {
        LanguageFileParser::ParsedLine parsed;

        // Double quotes protect an "=" from splitting and stay in the parts.
        juce::StringArray parts;
        parts.addTokens (line, "=", "\"");
        parsed.parts = parts.size();

        // "OK=" still gives two parts, the second empty, and is a valid entry. A line without "="
        // gives one part and "a=b=c" gives three; both are bad.
        if (parts.size() != 2)
        {
            parsed.kind = LanguageFileParser::Kind::BadEntry;
            return parsed;
        }

        parsed.kind = LanguageFileParser::Kind::Entry;
        // Blanks next to the "=" are kept: "OK = Gut" gives the key "OK " with a trailing blank.
        parsed.key = parts[0].trimCharactersAtStart ("@");
        parsed.value = parts[1];
        return parsed;
    }
}

LanguageFileParser::ParsedLine LanguageFileParser::ParseLine (const juce::String& line)
{
    const juce::String trimmed = line.trim();
    ParsedLine parsed;

    // The order matters: the known headers must be tested before the general "(" test, which would
    // otherwise swallow them.
    if (trimmed.isEmpty())
        parsed.kind = Kind::Empty;
    else if (trimmed.startsWithChar (';'))
        parsed.kind = Kind::Comment;
    else if (trimmed.startsWith (namePrefix))
    {
        parsed.kind = Kind::Name;
        parsed.value = headerValue (trimmed, namePrefix);
    }
    else if (trimmed.startsWith (fontPrefix))
    {
        parsed.kind = Kind::Font;
        parsed.value = headerValue (trimmed, fontPrefix);
    }
    else if (trimmed.startsWith (rightToLeftHeader))
        parsed.kind = Kind::RightToLeft;
    else if (trimmed.startsWithChar ('('))
        parsed.kind = Kind::OtherHeader;
    else
        parsed = parseEntry (trimmed);

    return parsed;
}

bool LanguageFileParser::ReadListName (const juce::String& trimmedLine, juce::String& name)
{
    if (! trimmedLine.startsWithIgnoreCase (namePrefix))
        return false;

    // More lenient than ParseLine, which respects case and keeps inner blanks: "(NAME, Deutsch )"
    // gives "Deutsch" here.
    name = trimmedLine.substring ((int) std::strlen (namePrefix)).trim().trimCharactersAtEnd (")").trim();
    return true;
}

bool LanguageFileParser::IsSkippedBeforeName (const juce::String& trimmedLine)
{
    // Ignores case just as ReadListName does, so that no name line it would accept is skipped.
    return trimmedLine.isEmpty() || trimmedLine.startsWithChar (';')
        || (trimmedLine.startsWithChar ('(') && ! trimmedLine.startsWithIgnoreCase (namePrefix));
}
