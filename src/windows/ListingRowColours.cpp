/*
 * Splits one row of G-code into coloured pieces and hands them to a callback in order. A small
 * state machine takes the text character by character, collecting a piece until a character begins
 * another, at which point the finished piece is delivered with its kind. The order of the tests in
 * Feed sets the priority: a comment or O word claims the rest of the row, and brackets hide
 * everything inside them from the word rules.
 */
#include "windows/ListingRowColours.h"

namespace
{
class Splitter
{
public:
    Splitter (bool optional, const ListingRowColours::Sink& s) : optionalBlockRuns (optional), sink (s) {}

    void Feed (juce::juce_wchar c)
    {
        using K = ListingRowColours::Kind;
        if (restOfLine)
            return append (c);
        // Only outside brackets, so the slash in "[4/2]" remains part of the expression. In "G1
        // (x)" the blank before the bracket is still uncollected output, so " (x)" is delivered as
        // one comment.
        if (depth == 0 && (c == '(' || c == ';' || (c == '/' && ! optionalBlockRuns)))
        {
            // The characters collected since the last segment began take the comment colour.
            kind = K::comment;
            restOfLine = true;
            clearWord();
            return append (c);
        }
        if (depth == 0 && (c == 'O' || c == 'o'))
        {
            kind = K::oWord;
            restOfLine = true;
            clearWord();
            return append (c);
        }
        if (c == '[' || c == ']')
        {
            depth += c == '[' ? 1 : -1;
            // Both brackets begin a new piece: "[1+2]" is delivered as "[1+2" and "]", both as
            // expression.
            start (K::expression);
            if (c == '[')
                clearWord();
            return append (c);
        }
        if (depth > 0)
            return append (c);
        if (c == '#')
        {
            start (K::number);
            parameter = true;
            clearWord();
            return append (c);
        }
        if (parameter)
        {
            const bool stays = c == ' ' || c == '<' || (angle && c != '>') || juce::CharacterFunctions::isDigit (c);
            if (stays)
            {
                if (c == '<')
                    angle = true;
                // Restarting with the same kind delivers the parameter in single characters: "#12"
                // arrives as "#", "1" and "2", all as number.
                start (kind);
                return append (c);
            }
            parameter = angle = false;
            // Lets a sign right after the parameter open a new number, so "#1-2" ends with the
            // piece "-2".
            letterSeen = true;
        }
        word (c);
    }

    void Finish() { flush(); }

private:
    void word (juce::juce_wchar c)
    {
        using K = ListingRowColours::Kind;
        switch (juce::CharacterFunctions::toUpperCase (c))
        {
            case 'G': return startWord (K::gWord, c);
            case 'M': return startWord (K::mWord, c);
            case 'N': return startWord (K::nWord, c);
            case 'S': return startWord (K::sWord, c);
            case 'T': return startWord (K::tWord, c);
            case 'F': return startWord (K::fWord, c);
            case 'X': case 'Y': case 'Z': case 'A': case 'B': case 'C': case 'U': case 'V': case 'W': case '@': case '^':
                return startLetter (K::axisWord, c);
            case 'I': case 'J': case 'K': case 'R':
                return startLetter (K::ijkrWord, c);
            default: break;
        }
        if (juce::CharacterFunctions::isDigit (c) || c == '+' || c == '-' || c == '.')
        {
            // True only for the first character of a value after a letter: "X1.5" gives "X" and
            // "1.5". After G, M and similar words letterSeen is false, so "G1" stays in one piece.
            if (letterSeen && ! numberSeen)
            {
                start (K::number);
                letterSeen = numberSeen = true;
            }
            return append (c);
        }
        // Treated like a letter so that the value behind it becomes a number piece of its own.
        if (c == '=')
            return startLetter (K::other, c);
        start (K::other);
        clearWord();
        append (c);
    }

    void startWord (ListingRowColours::Kind k, juce::juce_wchar c)
    {
        start (k);
        clearWord();
        append (c);
    }

    void startLetter (ListingRowColours::Kind k, juce::juce_wchar c)
    {
        start (k);
        letterSeen = true;
        numberSeen = false;
        append (c);
    }

    void clearWord() { letterSeen = numberSeen = false; }

    void append (juce::juce_wchar c)
    {
        // A tab becomes two spaces, so the pieces can be longer than the source text.
        if (c == '\t')
            collected << "  ";
        else
            collected << juce::String::charToString (c);
    }

    void start (ListingRowColours::Kind k)
    {
        // Deliver first, then change the kind; the other way round the finished piece would take
        // the new colour.
        flush();
        kind = k;
    }

    void flush()
    {
        if (collected.isNotEmpty())
            sink (collected, kind);
        collected.clear();
    }

    const bool optionalBlockRuns;
    // Held by reference, so the callback must outlive the splitter; Split keeps the splitter as a
    // local.
    const ListingRowColours::Sink& sink;
    juce::String collected;
    ListingRowColours::Kind kind = ListingRowColours::other;
    int depth = 0;
    bool restOfLine = false, parameter = false, angle = false, letterSeen = false, numberSeen = false;
};
} // namespace

void ListingRowColours::Split (const juce::String& text, bool optionalBlockRuns, const Sink& sink)
{
    Splitter s (optionalBlockRuns, sink);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        s.Feed (*p);
    // No further character follows to push out the last piece, so it is delivered here. Empty text
    // makes no call at all.
    s.Finish();
}
