#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The colouring of one row of the program listing: the line is cut into
    segments, each drawn in one of the listing's G-code colours. These are
    the listing's own simple rules, not the editors' tokeniser: a comment or
    an O word colours the rest of the line, brackets keep the expression
    colour, a word letter colours the digits after it, an axis letter gives
    its value the number colour. Pure code: the painter lays the segments out. */
class ListingRowColours
{
public:
    enum Kind
    {
        other,
        comment,
        oWord,
        expression,
        number,
        gWord,
        mWord,
        nWord,
        sWord,
        tWord,
        fWord,
        axisWord,
        ijkrWord,
        kindCount
    };

    /** Receives one segment; tabs are already two blanks. */
    using Sink = std::function<void (const juce::String& text, Kind kind)>;

    /** Cuts text into segments in order; an empty segment is never passed.
        optionalBlockRuns is the "gcodeOptionalBlock" setting: with it off a
        leading "/" comments out the line. */
    static void Split (const juce::String& text, bool optionalBlockRuns, const Sink& sink);
};
