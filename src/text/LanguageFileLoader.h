#pragma once

#include "text/LanguageTable.h"

#include <juce_core/juce_core.h>

#include <memory>

class TextFileLines;

/** Reads one language file into a finished LanguageTable, collecting what was
    wrong with it instead of stopping: the language owner installs the table in
    one step and logs the problems.

    A file that is missing, unreadable, too large or not UTF-8 gives the table
    without translations (every text in English). Within a readable file each
    bad line is skipped on its own: a line that is too long, an entry line that
    is not key=value; a key given twice with different texts shows in English,
    since neither text can be known to be the right one (the same text twice is
    accepted, as the template writes some keys twice). An empty value counts as
    not translated. Pure apart from reading the file; any thread. */
class LanguageFileLoader
{
public:
    struct Result
    {
        std::shared_ptr<const LanguageTable> table;
        bool hadEntryLine = false;      ///< at least one entry line, valid or not
        bool hasTypeface = false;       ///< the file has a "(font," line
        juce::String typefaceName;
        juce::StringArray problems;     ///< one text per problem, with its line number
    };

    /** Reads file; fileName is the name the table keeps and the messages use. */
    static Result Load (const juce::File& file, const juce::String& fileName, int maxLineBytes,
                        juce::int64 maxFileBytes);

private:
    static void readLines (const TextFileLines& lines, const juce::String& fileName, Result& result);
};
