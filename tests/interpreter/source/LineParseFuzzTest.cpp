/*
 * Feeds 20,000 lines to one parser, taking turns between edited copies of known statements and
 * strings of random characters, and fails when a run reports 99 or the process dies. One generator
 * makes every choice in sequence, so a failing round is reached again by running all the rounds
 * before it.
 */
#include "ParserFixture.h"

#include <gtest/gtest.h>

#include <random>

using ParserTest::Parser;

// Random and mutated lines through the per-line parse: any result is fine, a
// crash, a hang or a sanitizer report is not. The seed is fixed so a failure
// reproduces.
TEST (ParserFuzz, RandomAndMutatedLinesNeverCrash)
{
    std::mt19937 rng (20240611);
    const std::vector<std::string> seeds = {
        "G1 X12.345 Y-6.789 Z-0.5 F1200", "#<a|2,3> = [SIN[30] + #1 ** 2]", "(msg,#<_x,X> #1[53])",
        "DPRNT[X*#1[53]]", "IF [#1 GT 2] THEN GOTO 10", "N10 G2 X1 Y1 I0.5 J0 @2 ^30", "!{ script",
        "[EXPR[1 + #1]]", "#<tool#<n,0>> = HEX[ff] + CHR['AB'] + BIN[101]", "M100 M3 P1 Q2", "G65 P100 A1 M5",
        "$<macro>", "/G0 X1 ; comment", "%", "O100 sub", "#1 = FROMU32[998, 258]", "G43 H1 Z10 E2",
    };
    const std::string alphabet = "GMXYZABCUVWIJKPQRDEFHLNST0123456789.+-*/[]()<>#@^!${};,|=%'\" \tgotoifthen\x01\x7f~";

    Parser p;
    // The text refers to itself, so expanding the $<macro> seed has no natural end and the parser
    // has to stop it.
    p.state.namedTexts["macro"] = "G0 X1 $<macro>";
    for (int round = 0; round < 20000; ++round)
    {
        std::string line;
        if (round % 2 == 0)
        {
            line = seeds[rng() % seeds.size()];
            const int edits = 1 + (int) (rng() % 6);
            // An erase can empty the line; leaving the loop then avoids a modulo by zero in the
            // pick of the next position.
            for (int e = 0; e < edits && ! line.empty(); ++e)
            {
                const size_t at = rng() % line.size();
                switch (rng() % 3)
                {
                    case 0: line[at] = alphabet[rng() % alphabet.size()]; break;
                    case 1: line.insert (at, 1, alphabet[rng() % alphabet.size()]); break;
                    default: line.erase (at, 1); break;
                }
            }
        }
        else
        {
            const size_t length = rng() % 80;
            for (size_t i = 0; i < length; ++i)
                line += alphabet[rng() % alphabet.size()];
        }

        if (round % 97 == 0)
            line += std::string (rng() % 600, '[');

        // The periods 3 and 5 share no factor, so all four combinations of the two options occur
        // within 15 rounds.
        p.parser.GetOptions().AllowNonFinite = (round % 3) != 0;
        p.parser.GetOptions().UseEWord = (round % 5) == 0;
        const int r = p.run ({ line, "#2 = [#1 + 1]", line }, (round % 4) == 0);
        ASSERT_NE (r, 99) << "no end for: " << line;
    }
}
