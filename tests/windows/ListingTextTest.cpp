// The text rules of the program windows, as tables of cases: the listing's
// row colours, its searches over the code part of a line, and the editors'
// tokeniser.
#include "windows/GCodeTokeniser.h"
#include "windows/ListingRowColours.h"
#include "windows/ListingSearch.h"

#include "globals/MyGlobalsCls.h"

#include <gtest/gtest.h>

namespace
{
/** Segments as "text|kind" joined by blanks, kinds by letter. */
juce::String colours (const juce::String& line, bool optionalBlockRuns = true)
{
    static const char* const names[] = { "o", "c", "O", "e", "n", "G", "M", "N", "S", "T", "F", "A", "I" };
    juce::StringArray parts;
    ListingRowColours::Split (line, optionalBlockRuns, [&] (const juce::String& text, ListingRowColours::Kind kind) {
        parts.add (text + "|" + names[kind]);
    });
    return parts.joinIntoString (" ");
}

/** Tokens as "type:text" joined by blanks, white space between tokens dropped. */
juce::String tokens (const juce::String& text, bool disabled = false)
{
    juce::CodeDocument document;
    document.replaceAllContent (text);
    GCodeTokeniser tokeniser;
    tokeniser.disabled = disabled;
    GCodeTokeniser::ResetLineStart();
    juce::CodeDocument::Iterator it (document);
    juce::StringArray parts;
    for (int guard = 0; guard < 100; ++guard)
    {
        it.skipWhitespace();
        if (it.isEOF())
            break;
        const int start = it.getPosition();
        const int type = tokeniser.readNextToken (it);
        const juce::String token = document.getTextBetween (juce::CodeDocument::Position (document, start),
                                                            juce::CodeDocument::Position (document, it.getPosition()));
        parts.add (juce::String (GCodeTokeniser::GetTokenNames()[type]) + ":" + token.trim());
    }
    return parts.joinIntoString (" ");
}
} // namespace

TEST (ListingRowColours, SegmentsFollowTheListingsRules)
{
    struct Case
    {
        const char* line;
        bool optionalBlockRuns;
        const char* expected;
    };
    const Case cases[] = {
        { "G01 X-12.5 Y3", true, "G01|G  |o X|A -12.5|n  |o Y|A 3|n" },
        { "X10(comment)", true, "X|A 10(comment)|c" },   // the collected digits take the comment colour
        { "G0 ; note", true, "G0|G  ; note|c" },
        { "/G1 X1", true, "/|o G1|G  |o X|A 1|n" },
        { "/G1 X1", false, "/G1 X1|c" },
        { "O100 sub", true, "O100 sub|O" },
        { "G1 X[#1+2] F100", true, "G1|G  |o X|A [#1+2|e ]|e  |o F100|F" },
        { "#<_x>=5", true, "#|n <|n _|n x|n >|o =|o 5|n" },
        { "M3 S1000\tT2", true, "M3|M  |o S1000|S   |o T2|T" },
        { "I1.5 R2", true, "I|I 1.5|n  |o R|I 2|n" },
        { "N10 G0", true, "N10|N  |o G0|G" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (colours (c.line, c.optionalBlockRuns), juce::String (c.expected)) << c.line;
}

TEST (ListingSearch, WordsCountOnlyInTheCodePart)
{
    struct Case
    {
        const char* line;
        const char* word;
        bool found;
    };
    const Case cases[] = {
        { "G1 X10 (T5)", "T", false },
        { "(T5) ; note", "T", true },  // the code part ends at the later comment marker
        { "/T5", "T", false },         // a line that starts with "/" never matches
        { "t5 m6", "T", true },        // without case
        { "G0 X1", "T", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ListingSearch::InCode (c.line, c.word), c.found) << c.line;
}

TEST (ListingSearch, FindsFromTheStartWithWrapAndByBlocks)
{
    const juce::StringArray program { "(header)", "(more)", "G0 X0", "M3 (M05)", "T2 M6", "(block)", "(block 2)",
                                      "G1 X5", "M5", "M04", "(end)" };
    ListingSearch search (program.size(), [&] (int i) { return program[i].trim(); });
    EXPECT_EQ (search.FindText ("x", 3, true), 7);
    EXPECT_EQ (search.FindText ("x", 8, true), 2);  // wraps to the start once
    EXPECT_EQ (search.FindText ("x", 8, false), -1);
    EXPECT_EQ (search.FindText ("", 0, true), -1);
    // From the first line of a comment block to the start of the next block.
    EXPECT_EQ (search.FindComment (0, true), 3);
    EXPECT_EQ (search.FindComment (5, true), 10);
    EXPECT_EQ (search.FindToolChangeBefore (7), 5);
    EXPECT_EQ (search.FindToolChangeAfter (4), -1);
    // "M3 (M05)": M05 occurs first in the order tried, in the comment: no spindle line.
    EXPECT_EQ (search.FindSpindleBefore (7), -1);
    EXPECT_EQ (search.FindSpindleBefore (10), 10); // M04 is found by the backward search only
    EXPECT_EQ (search.FindSpindleAfter (3, false), 8);
    EXPECT_EQ (search.FindSpindleAfter (8, false), -1);
    EXPECT_EQ (search.FindSpindleAfter (8, true), 3);
}

TEST (GCodeTokeniser, TokensOfTheEditorsColours)
{
    MyGlobals.ReadSettings();
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "G1X10", "GWord:G1 AxisWord:X Number:10" },
        { "Xa", "Error:X Error:a" },
        { "G38.2", "GWord:G38.2" },
        { "M3.5", "MWord:M3 Number:.5" },
        { "T", "Error:T" },
        { "- 5", "Number:- 5" },
        { "N10 G0", "NWord:N10 GWord:G0" },
        { "G0 N10 X1", "GWord:G0 Error:N10 X1" },
        { "O100 sub", "OWord:O100 sub" },
        { "o100 SUB", "OWord:o100 SUB" },
        { "O100", "Error:O100" },
        { "O100 foo", "Error:O100 foo" },
        { "#<_x> #12", "Parameter:#<_x> Parameter:#12" },
        { "##1", "Error:# Parameter:#1" },
        { "(unclosed X1", "Error:(unclosed X1" },
        { "[1+2", "Error:[1+2" },
        { "()", "Comment:()" },
        { "G1 ; note", "GWord:G1 Comment:; note" },
        { "//G1", "Comment://G1" },
        { "%", "Other:%" },
        { "!{\nprint\n!}", "Script:!{\nprint\n!}" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tokens (c.text), juce::String (c.expected)) << c.text;

    // With optional blocks executed a leading "/" is its own token; off, it comments out the line.
    MySettings.gcodeOptionalBlock = 1;
    EXPECT_EQ (tokens ("/G1"), "Other:/ GWord:G1");
    MySettings.gcodeOptionalBlock = 0;
    EXPECT_EQ (tokens ("/G1"), "Comment:/G1");
    MySettings.gcodeOptionalBlock = 1;
    EXPECT_EQ (tokens ("G1 X1\nM3", true), "Disabled:G1 X1 Disabled:M3");
}
