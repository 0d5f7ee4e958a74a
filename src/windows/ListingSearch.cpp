/*
 * Searches the listing one line at a time through the line function handed to the constructor and
 * keeps nothing between calls. The word searches rest on one test: the first place a word occurs
 * must lie before the line's comment bound. The comment search uses its own test and remembers
 * whether code has been passed. Forward searches answer the row itself, the backward ones the row
 * plus 1, and -1 stands for no hit.
 */
#include "windows/ListingSearch.h"

int ListingSearch::CommentBound (const juce::String& trimmed)
{
    if (trimmed.startsWithChar ('/'))
        return 0;
    const int semicolon = trimmed.indexOfChar (';');
    const int bracket = trimmed.indexOfChar ('(');
    // A missing character gives -1, so the one that is present wins and -1 is left only when both
    // are missing.
    return juce::jmax (semicolon, bracket);
}

bool ListingSearch::InCode (const juce::String& trimmed, const juce::String& word)
{
    const int p = trimmed.indexOfIgnoreCase (word);
    if (p < 0)
        return false;
    // In "G1 X5 ; T2" the T is at 8 and the bound is 6, so the tool word does not count; a bound
    // of 0 rules out every position.
    const int bound = CommentBound (trimmed);
    return p < bound || bound < 0;
}

int ListingSearch::FindText (const juce::String& text, int start, bool wrap) const
{
    if (text.isEmpty())
        return -1;
    for (int i = juce::jmax (start, 0); i < count; ++i)
        if (InCode (lineOf (i), text))
            return i;
    if (wrap)
        for (int i = 0; i < start && i < count; ++i)
            if (InCode (lineOf (i), text))
                return i;
    return -1;
}

int ListingSearch::FindComment (int start, bool wrap) const
{
    auto isComment = [] (const juce::String& t) {
        return t.startsWithChar ('/') || t.containsChar (';') || t.containsChar ('(');
    };
    // Comments met before any code line are passed over, so a search started inside a comment
    // block leaves that block. With lines "G0", "(a)", "(b)", "G1", "(c)", start 1 answers 4 and
    // start 0 answers 1.
    bool codeSeen = false;
    auto scan = [&] (int from, int to) {
        for (int i = from; i < to; ++i)
        {
            if (! isComment (lineOf (i)))
                codeSeen = true;
            else if (codeSeen)
                return i;
        }
        return -1;
    };
    const int begin = juce::jmax (start, 0);
    int found = scan (begin, count);
    if (found < 0 && wrap)
        found = scan (0, juce::jmin (begin, count));
    return found;
}

int ListingSearch::FindToolChangeBefore (int row) const
{
    // An empty listing makes the starting row -1, so the loop never runs.
    for (int i = juce::jmin (juce::jmax (row, 0), count - 1); i >= 0; --i)
        if (InCode (lineOf (i), "T"))
            return i + 1;
    return -1;
}

int ListingSearch::FindToolChangeAfter (int row) const
{
    for (int i = juce::jmax (row + 1, 0); i < count; ++i)
        if (InCode (lineOf (i), "T"))
            return i;
    return -1;
}

bool ListingSearch::spindleLine (const juce::String& trimmed, const char* const* codes, int codeCount)
{
    for (int c = 0; c < codeCount; ++c)
    {
        const int p = trimmed.indexOfIgnoreCase (codes[c]);
        if (p < 0)
            continue;
        const int bound = CommentBound (trimmed);
        return p < bound || bound < 0;
    }
    return false;
}

int ListingSearch::FindSpindleBefore (int row) const
{
    // The count passed to spindleLine must equal the length of this list, 6 here and 4 in
    // FindSpindleAfter.
    static const char* const codes[] = { "M05", "M5", "M03", "M3", "M04", "M4" };
    for (int i = juce::jmin (juce::jmax (row, 0), count - 1); i >= 0; --i)
        if (spindleLine (lineOf (i), codes, 6))
            return i + 1;
    return -1;
}

int ListingSearch::FindSpindleAfter (int row, bool wrap) const
{
    static const char* const codes[] = { "M03", "M3", "M05", "M5" };
    const int begin = juce::jmax (row + 1, 0);
    for (int i = begin; i < count; ++i)
        if (spindleLine (lineOf (i), codes, 4))
            return i;
    if (wrap)
        for (int i = 0; i < begin && i < count; ++i)
            if (spindleLine (lineOf (i), codes, 4))
                return i;
    return -1;
}
