#pragma once

#include <juce_core/juce_core.h>

/** The line rules of a language file, kept apart from any file handling so
    that the loader, the language list and the tests read lines alike.

    A language file is UTF-8 text, one item a line, each line trimmed of white
    space at both ends: empty lines and lines beginning with ";" (comments, the
    template's section titles) are ignored; "(name," and "(font," give the
    language's name and typeface, "(dir,RTL)" marks a right-to-left language;
    any other line beginning with "(" is a header reserved for later; every
    other line is an entry key "=" value, split at the "=" characters that do
    not stand between double quotes. The functions are pure; any thread. */
class LanguageFileParser
{
public:
    enum class Kind
    {
        Empty,
        Comment,
        Name,           ///< value: the language's name
        Font,           ///< value: the typeface name (empty: the default)
        RightToLeft,
        OtherHeader,
        Entry,          ///< key and value
        BadEntry        ///< an entry line that does not split into exactly two parts
    };

    struct ParsedLine
    {
        Kind kind = Kind::Empty;
        juce::String key;       ///< Entry: the first part without its leading "@" characters
        juce::String value;     ///< Entry: the second part as written; Name, Font: the header's value
        int parts = 0;          ///< Entry, BadEntry: the number of parts the line split into
    };

    /** Classifies one line of a language file (trims it first). Header
        prefixes are matched with exact letter case; values are not reversed
        here (the loader does that for right-to-left languages). */
    static ParsedLine ParseLine (const juce::String& line);

    /** The name a trimmed line gives the language list: for a line beginning
        with "(name," in any letter case, the rest trimmed, with its trailing
        ")" characters removed, trimmed again. False for any other line. */
    static bool ReadListName (const juce::String& trimmedLine, juce::String& name);

    /** The language list reads a file's lines up to its name line: true for a
        line it passes over (empty, comment, a header other than the name). */
    static bool IsSkippedBeforeName (const juce::String& trimmedLine);

    static constexpr const char* namePrefix = "(name,";
    static constexpr const char* fontPrefix = "(font,";
    static constexpr const char* rightToLeftHeader = "(dir,RTL)";
};
