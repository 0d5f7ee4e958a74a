#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The searches of the program listing over its lines, pure code: a line is
    given by number (decoded and trimmed by the caller's line function), and
    every search answers a row or -1. A word counts only in the code part of
    a line: before the later of its first ";" and its first "(", and never in
    a line that starts with "/". Words are compared without case. */
class ListingSearch
{
public:
    /** The text of line n, already trimmed at both ends. */
    using LineFn = std::function<juce::String (int)>;

    ListingSearch (int lineCount, LineFn line) : count (lineCount), lineOf (std::move (line)) {}

    /** The comment bound of a trimmed line: 0 for a leading "/", else the
        later of the first ";" and the first "(", -1 when there is neither. */
    static int CommentBound (const juce::String& trimmed);
    /** The word occurs in the code part of the line. */
    static bool InCode (const juce::String& trimmed, const juce::String& word);

    /** From start to the last line, then (with wrap) 0 to start - 1. */
    int FindText (const juce::String& text, int start, bool wrap) const;
    /** The first comment line after a line that is no comment, from start on;
        with wrap the lines before start follow with the same state. */
    int FindComment (int start, bool wrap) const;
    /** Lines from max (row, 0) down to 0: the first with a T word, plus 1; -1 when none. */
    int FindToolChangeBefore (int row) const;
    /** Lines from max (row + 1, 0) to the last: the first with a T word, or -1. */
    int FindToolChangeAfter (int row) const;
    /** From start with wrap as FindText, for a T word. */
    int FindToolChange (int start, bool wrap) const { return FindText ("T", start, wrap); }
    /** Lines from max (row, 0) down to 0 deciding on M05, M5, M03, M3, M04, M4: the line + 1, or -1. */
    int FindSpindleBefore (int row) const;
    /** Lines after row (then with wrap from 0) deciding on M03, M3, M05, M5: the row, or -1. */
    int FindSpindleAfter (int row, bool wrap) const;

private:
    /** The first of the codes that occurs anywhere in the line decides: the
        line matches when that occurrence lies in its code part. */
    static bool spindleLine (const juce::String& trimmed, const char* const* codes, int codeCount);

    int count;
    LineFn lineOf;
};
