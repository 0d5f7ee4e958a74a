/*
 * Turns the lines of one language file into a finished LanguageTable and a list of problems. Load
 * checks the file as a whole and either returns an empty table with one problem or passes the
 * lines to readLines, which has each one parsed and gathers the entries in a TableBuilder. The
 * table is set on both paths, so the caller can install it without a null check.
 */
#include "text/LanguageFileLoader.h"

#include "core/TextEncoding.h"
#include "text/LanguageFileParser.h"
#include "text/TextFileLines.h"

#include <unordered_map>
#include <unordered_set>

namespace
{
    using KeyLines = std::unordered_map<juce::String, int, LanguageTable::KeyHash>;
    using KeySet = std::unordered_set<juce::String, LanguageTable::KeyHash>;

    juce::String lineText (int number) { return "line " + juce::String (number) + ": "; }

    /** The translation tables of one file while it is read. */
    struct TableBuilder
    {
        // A key is either in here or in conflicting, never in both.
        LanguageTable::Map translations;
        // Keeps a key's first line number even after its translation is erased, because the
        // conflict message needs it.
        KeyLines firstLine;
        KeySet conflicting;

        /** Adds an entry; a problem text when the key was given before with another text. */
        juce::String Add (const juce::String& key, const juce::String& value, int number)
        {
            // Without this test a third line would bring the key back. With "OK=Gut", "OK=Ja" and
            // "OK=Gut" again, the second line erases the key and reports it, and the third ends
            // here without another report.
            if (conflicting.count (key) != 0)
                return {};

            const auto existing = translations.find (key);
            if (existing == translations.end())
            {
                translations.emplace (key, value);
                firstLine.emplace (key, number);
                return {};
            }
            if (existing->second == value)
                return {};

            translations.erase (existing);
            conflicting.insert (key);
            return lineText (number) + "the key \"" + key + "\" was given in line " + juce::String (firstLine[key])
                 + " with another text; it shows in English";
        }
    };
}

LanguageFileLoader::Result LanguageFileLoader::Load (const juce::File& file, const juce::String& fileName,
                                                     int maxLineBytes, juce::int64 maxFileBytes)
{
    Result result;
    const TextFileLines lines = TextFileLines::Read (file, maxLineBytes, maxFileBytes);

    // One line that is not UTF-8 rejects the whole file, unlike the faults in readLines, which
    // cost a single line each. The pointer is used only once the status is known to be Read.
    const TextFileLines::Line* notUtf8 = lines.FindFirstNotUtf8();
    if (lines.GetStatus() != TextFileLines::Status::Read)
        result.problems.add (lines.DescribeStatus() + "; the English texts are shown");
    else if (notUtf8 != nullptr)
        result.problems.add (lineText (notUtf8->number) + "the file is not UTF-8 text; the English texts are shown");
    else
    {
        readLines (lines, fileName, result);
        return result;
    }

    result.table = std::make_shared<const LanguageTable>();
    return result;
}

void LanguageFileLoader::readLines (const TextFileLines& lines, const juce::String& fileName, Result& result)
{
    TableBuilder builder;
    juce::String languageName;
    bool rightToLeft = false;

    for (const auto& line : lines.GetLines())
    {
        // An overlong line is dropped before it is parsed, so it does not count as an entry line
        // for hadEntryLine.
        if (line.tooLong)
        {
            result.problems.add (lineText (line.number) + "the line is too long; ignored");
            continue;
        }

        const auto parsed = LanguageFileParser::ParseLine (line.text);
        switch (parsed.kind)
        {
            case LanguageFileParser::Kind::Name:
                // The last name line wins, and here it may stand after entries, whereas the
                // language list needs it before them.
                languageName = parsed.value;
                break;
            case LanguageFileParser::Kind::Font:
                result.hasTypeface = true;
                result.typefaceName = parsed.value;
                break;
            case LanguageFileParser::Kind::RightToLeft:
                // Acts from this line on: entries further down are reversed before they are
                // stored, those above stay as written.
                rightToLeft = true;
                break;
            case LanguageFileParser::Kind::BadEntry:
                result.hadEntryLine = true;
                result.problems.add (lineText (line.number) + "not one key \"=\" value (" + juce::String (parsed.parts)
                                     + " parts); ignored");
                break;
            case LanguageFileParser::Kind::Entry:
            {
                result.hadEntryLine = true;
                // The line still counts as an entry line, but nothing is stored. An empty value
                // therefore neither hides the English text nor conflicts with a real translation
                // of the same key elsewhere in the file.
                if (parsed.key.isEmpty() || parsed.value.isEmpty())
                    break;
                const auto value = rightToLeft ? Corvantix::ReverseUtf8 (parsed.value) : parsed.value;
                const auto problem = builder.Add (parsed.key, value, line.number);
                if (problem.isNotEmpty())
                    result.problems.add (problem);
                break;
            }
            case LanguageFileParser::Kind::Empty:
            case LanguageFileParser::Kind::Comment:
            case LanguageFileParser::Kind::OtherHeader:
                break;
        }
    }

    // Only the translations go into the table. Conflicting keys are simply absent from it, which
    // is what makes them show in English.
    result.table = std::make_shared<const LanguageTable> (std::move (builder.translations), fileName,
                                                          languageName, rightToLeft);
}
