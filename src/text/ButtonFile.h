#pragma once

#include "text/ButtonDefinition.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class CommandTableAccess;

/** The toolbar button definition files of the profile (BtnTop.txt, BtnLeft.txt,
    BtnBottom.txt, BtnBottom2.txt, BtnRight.txt; Handwheel.txt uses the same
    lines): one item per line, read into ButtonDefinition records.

    A line is a comment (";"), a separator or spacer ("---", "+++", "***"), or
    blank- or tab-separated tokens: the action keyword ("cmd", "expr", "py",
    "pythr", "plugin", with or without its ":"), its target, optionally a
    caption in double quotes, then key=value attributes. A line that gives no
    item never stops the reading; the file loader reports each such line with
    its number. Any thread; the command table must exist. */
class ButtonFile
{
public:
    using DefinitionList = std::vector<std::unique_ptr<ButtonDefinition>>;

    /** What one line gave: an item, or nothing and (for a line that meant to
        be an item) why not. */
    struct LineResult
    {
        std::unique_ptr<ButtonDefinition> item;
        juce::String problem;   ///< empty for an item, an empty line or a comment
        bool unknownCommand = false;    ///< the problem is a command name the table does not know
    };

    /** Parses one trimmed line; index becomes the low bits of the item id of
        script, expression and plug-in buttons. Writes nothing to the log. */
    static LineResult ParseLine (const juce::String& line, int index, const CommandTableAccess& commands);

    /** Longest line of a button file, in bytes; longer lines are reported and skipped. */
    static constexpr int maxLineBytes = 4096;
    /** Largest button file read, in bytes. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    /** The log text of a command name that the command table does not know. */
    static juce::String CommandNotFoundText (const juce::String& name);

private:
    static void applyAttribute (ButtonDefinition& item, const juce::String& token);
};

/** Parses one trimmed line into a new record, or null when the line gives no
    item. A command name that the table does not know is logged as
    "Cmd not found: '" + name + "'"; nothing else is logged. */
std::unique_ptr<ButtonDefinition> ParseButtonFile (const juce::String& line, int index,
                                                   const CommandTableAccess& commands);

/** Appends the records of one file to list, each line parsed with the list's
    size plus 1 as its index. Every line that gives no item although it is not
    empty or a comment (too long, not UTF-8, malformed, an unknown command) is
    logged with the file name and line number, and the reading goes on. A file
    that does not exist adds nothing and logs nothing; one that cannot be read
    is logged. Returns the number of records appended. */
int LoadButtonFile (const juce::File& file, ButtonFile::DefinitionList& list, const CommandTableAccess& commands);
