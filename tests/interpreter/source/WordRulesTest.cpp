#include "ParserFixture.h"

#include <gtest/gtest.h>
#include <cstring>

using Interpreter::LineParseCls;
using ParserTest::Parser;

namespace
{
    struct RuleCase
    {
        const char* line;
        const char* message; ///< "" when the line passes
        int plane = 0;
        int tool = 0;
        int motion = 10;
        bool eWord = false;
        int g80AsG1 = 1;
    };

    std::vector<RuleCase> ruleCases()
    {
        const char* same = "Commands that use same words are not allowed";
        return {
            // Shared words and claims.
            { "G0 G43 H1 Z5", "" },
            { "G31 G43 H1 Z-5", same },
            { "G4 P1 G64", same },
            { "G4 P1", "" },
            { "M10 P1 M53", same },
            { "M10 M53", "Command 'M10' without required 'P' word" },
            { "G96 S100 G41 D1", "" },
            { "G17 G21 G90 G1 X1", "" },
            // D and E may be claimed twice; a claim of one after two of the other stops the claims.
            { "G96 S100 G41 D1 M64 H1", same },
            { "G96 S100 G41 D1 M63 P1", same },
            { "G96 S100 G41 M63 P1 R2", "Word 'R' without command that uses it" },
            { "G96 S100 G41 M63 P1", "" },
            { "G73 Z1 R1 D1 E1 G41", "" },
            // Required words.
            { "G41 X1", "" },
            { "G41.1 X1", "Command 'G41.1' without required 'D' word" },
            { "G31 F100", "Command 'G31' without required 'AXIS' word" },
            { "G31 E1", "" },
            { "G4", "Command 'G4' without required 'P' word" },
            { "M61", "Command 'M61' without required 'Q' word" },
            { "G76 Z1 P1 I1 J1", "Command 'G76' without required 'K' word" },
            // Unclaimed words and the modal motion.
            { "G80 X10", "Word 'X' without command that uses it" },
            { "G5.3 X1", "Unexpected" },
            { "G17 P5", "Word 'P' without command that uses it" },
            { "M3 S1000 F200 T1", "" },
            { "Z10", "" },
            { "I5", "Word 'I' without command that uses it" },
            { "I5", "", 0, 0, 20 },
            { "M70 X1", "Commands 'M' and 'X' can not be used in same line" },
            { "M70 I1", "Commands 'M' and '' can not be used in same line" },
            { "M30 @5", "Commands 'M' and '@' can not be used in same line" },
            { "M30 X1 Y2", "Commands 'M' and 'XY' can not be used in same line" },
            { "M12 ^5", "Word '^' without command that uses it" }, // a user M-code claims the axes
            { "M12 X5 P2", "" },
            // Polar words and the plane.
            { "G1 @10 ^45 Z2", "" },
            { "G1 @10 X2", "Polar coordinates and X word not allowed" },
            { "G1 @10 Z2", "Polar coordinates and Z word not allowed", 2 },
            { "G1 @10 X2", "", 1 },
            // The E word.
            { "G1 X1 E2", "", 0, 3, 10, true },
            { "G1 A1 E2", "Commands 'E' and 'A' can not be used in same line", 0, 3, 10, true },
            { "G1 A1 C2 E2", "Commands 'E' and 'AC' can not be used in same line", 0, 0, 10, true },
            { "X1 E2", "", 0, 3, 10, true },
            // Readers: one code per group, G80 giving way, codes that stand alone.
            { "G1 G0 X1", "Commands 'G1' and 'G0' can not be used in same line" },
            { "G80 G1 X1", "" },
            { "G1 G80 X1", "" },
            { "G1.05", "Unknown G-code 'G1'" },
            { "G1.0004", "Unknown G-code 'G1'" },
            { "G100", "Unknown G-code 'G100'" },
            { "G-1", "Unknown G-code 'G-1'" },
            { "G11", "Unknown G-code 'G11'" },
            // Code numbers that do not fit an int are refused as written, never converted.
            { "G-214748364.8", "Unknown G-code 'G-214748364.8'" },
            { "G214748364.8", "Unknown G-code 'G214748364.8'" },
            { "G[0-10**300]", "Unknown G-code 'G[0-10**300]'" },
            { "G [10**10] X1", "Unknown G-code 'G[10**10]'" },
            { "G-214748364.7", "Unknown G-code 'G-214748364.7'" },
            { "M2147483648", "Unknown M-code 'M2147483648'" },
            { "M[0-10**300]", "Unknown M-code 'M[0-10**300]'" },
            { "M-2147483649", "Unknown M-code 'M-2147483649'" },
            { "M-1", "Unknown M-code 'M-1'" },
            { "G6 G90", "Commands 'G6' and 'G90' can not be used in same line" },
            { "G90 G6", "Commands 'G90' and 'G6' can not be used in same line" },
            { "M3 G6", "Commands 'M3' and 'G6' can not be used in same line" },
            { "G1 X1 M30", "Commands 'G1' and 'M30' can not be used in same line" },
            { "M30 G1", "Commands 'M30' and 'G1' can not be used in same line" },
            { "M3 M4", "Commands 'M3' and 'M4' can not be used in same line" },
            { "M7 M8", "" },
            { "M8 M9", "Commands 'M8' and 'M9' can not be used in same line" },
            { "M9 M7", "Commands 'M9' and 'M7' can not be used in same line" },
            { "M12 M3", "Commands 'M12' and 'M3' can not be used in same line" },
            { "M3 M100", "Commands 'M3' and 'M100' can not be used in same line" },
            { "M100 M3", "" },
            { "G65 P100 M5", "Subprocedure 'O100' does not exists" }, // the words pass; nothing to call
            { "M5 G65 P100", "Commands 'M5' and 'G65' can not be used in same line" },
            { "M3.5", "Invalid number " },
            { "M1000", "Unknown M-code 'M1000'" },
            { "M12", "" },
            { "X1 X2", "Multiple 'X' words in one line" },
            { "x1 y2", "" },
            { "G0 X#<nothing>", "" },
            { "N10 G0 X1", "" },
            { "G0 N10", "'N' should be first word in line" },
            { "N10 N20", "Multiple 'N' words in one line" },
            { "N1.5", "Invalid number " },
            { "N+-5", "Invalid number " },
            { "G1 X+-1 Y--2 Z-+3", "" }, // a sign before a value reads as a unary sign
            { "G1 X1 ~", "Invalid character" },
            { "G1 X1 `", "Unknown character '`'" },
            { "G1 X1 %", "Unknown character '%'" },
            { "G1 X", "Unexpected end of line" },
            { "G1 X+", "Invalid number " },
            { "IF #1 G1", "Invalid syntax IF" },
            { "DPRNT X", "Invalid syntax DPRNT" },
            { "GOTO 0", "Invalid number " },
            { "GOTO -5", "Invalid number " },
            { "N10 GOTO 20", "Unknown function 'OTO'" }, // not the first item: a G word
        };
    }
}

TEST (ParserWordRules, LinesToExactMessages)
{
    for (const auto& c : ruleCases())
    {
        SCOPED_TRACE (c.line);
        Parser p;
        p.state.plane = c.plane;
        p.state.selectedTool = c.tool;
        p.state.motionMode = c.motion;
        p.parser.GetOptions().UseEWord = c.eWord;
        p.parser.GetOptions().ModalG80AsG1 = c.g80AsG1;

        const int r = p.line (c.line);
        EXPECT_EQ (p.message(), c.message);
        EXPECT_EQ (r, c.message[0] == 0 ? 0 : 1);
    }
}

TEST (ParserWordRules, WhatTheCheckLeavesInTheRecord)
{
    Parser p;
    ASSERT_EQ (p.line ("G43 H1 Z10"), 0);
    EXPECT_EQ (p.block().G[1], LineParseCls::motionForToolOffset);
    EXPECT_EQ (p.block().G[12], 430);

    p.state.motionMode = 800;
    p.parser.GetOptions().ModalG80AsG1 = 1;
    ASSERT_EQ (p.line ("Z10"), 0);
    EXPECT_EQ (p.block().G[1], 10);
    p.parser.GetOptions().ModalG80AsG1 = 0;
    ASSERT_EQ (p.line ("Z10"), 0);
    EXPECT_EQ (p.block().G[1], 0);

    // A run begins without a modal arc; the arc mode is given once the run stands.
    p.start ({ "X1 Y2 R5" });
    p.state.motionMode = 20;
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_EQ (p.block().G[1], 20);

    ASSERT_EQ (p.line ("G80 G1 X1"), 0);
    EXPECT_EQ (p.block().G[1], 10);
    ASSERT_EQ (p.line ("G1 G80 X1"), 0);
    EXPECT_EQ (p.block().G[1], 10);
    ASSERT_EQ (p.line ("G1.00005 X1"), 0);
    EXPECT_EQ (p.block().G[1], 10);
    ASSERT_EQ (p.line ("G0.99999 X1"), 0);
    EXPECT_EQ (p.block().G[1], 10);
    ASSERT_EQ (p.line ("G38.2 Z-5"), 0);
    EXPECT_EQ (p.block().G[1], 382);

    ASSERT_EQ (p.line ("M100 M3"), 0);
    EXPECT_EQ (p.block().M[9], 100);
    EXPECT_TRUE (p.block().Has (LineParseCls::wM));
    EXPECT_EQ (p.block().Value (LineParseCls::wM), 3);
    // G65 hands its words (M among them) to the macro as arguments.
    p.start ({ "G65 P100 M5", "O100" });
    p.subs.Add ("o100", Interpreter::SubsCls::kindLabel, nullptr, 1);
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_EQ (p.locals().GetValue ("13", true, true, -1), 5);
    EXPECT_EQ (p.locals().GetValue ("mvalue", true, true, -1), 5);
    EXPECT_EQ (p.locals().GetValue ("16", true, true, -1), 100);
    ASSERT_EQ (p.line ("M12"), 0);
    EXPECT_EQ (p.block().M[9], 12);

    // E becomes the tool's rotary axis when the option is on.
    p.parser.GetOptions().UseEWord = true;
    p.state.selectedTool = 3;
    ASSERT_EQ (p.line ("G1 X1 E2"), 0);
    EXPECT_TRUE (p.block().Has (LineParseCls::wC));
    EXPECT_EQ (p.block().Value (LineParseCls::wC), 2);
    EXPECT_FALSE (p.block().Has (LineParseCls::wE));
    p.state.selectedTool = 7;
    ASSERT_EQ (p.line ("G92 E4"), 0);
    EXPECT_EQ (p.block().Value (LineParseCls::wA), 4);
    p.state.motionMode = 10;
    ASSERT_EQ (p.line ("X1 E2"), 0);
    EXPECT_TRUE (p.block().Has (LineParseCls::wE));

    // Non-finite axis values become 0, other words keep them.
    ASSERT_EQ (p.line ("G1 X#<unset> F#<unset>"), 0);
    EXPECT_TRUE (p.block().Has (LineParseCls::wX));
    EXPECT_EQ (p.block().Value (LineParseCls::wX), 0.0);
    EXPECT_TRUE (std::isnan (p.block().Value (LineParseCls::wF)));
}

TEST (ParserWordRules, NonFiniteValuesAreRefusedWhileDrivingTheMachine)
{
    Parser p;
    p.parser.GetOptions().AllowNonFinite = false;
    EXPECT_EQ (p.line ("G1 X#<unset>", true), 1);
    EXPECT_EQ (p.message(), "Invalid number 'NAN'");
    EXPECT_EQ (p.line ("G1 X[1/0.5] F[EXP[1000]]", true), 1);
    EXPECT_EQ (p.message(), "Invalid number 'INF'");
    EXPECT_EQ (p.line ("G1 X#<unset>", false), 0);

    // A G value that is not a number is never taken as G0.
    EXPECT_EQ (p.line ("G#<unset> X1"), 1);
    EXPECT_EQ (p.message(), "Unknown G-code 'G NAN'");

    // With non-finite values allowed an M value that is not a number is no M-1.
    p.parser.GetOptions().AllowNonFinite = true;
    EXPECT_EQ (p.line ("M#<unset>"), 1);
    EXPECT_EQ (p.message(), "Unknown M-code 'M#<unset>'");
}

TEST (ParserWordRules, HelpersOnTheRecord)
{
    Parser p;
    ASSERT_EQ (p.line ("G1 X1 Y2 @3 P4"), 1); // P unclaimed; the record stays as read
    EXPECT_EQ (p.parser.ClearWords ("*P"), 4);
    EXPECT_EQ (p.parser.ClearWords ("*P"), 0);
    EXPECT_TRUE (LineParseCls::IsGWordAllowed (20, 'R'));
    EXPECT_FALSE (LineParseCls::IsGWordAllowed (0, 'R'));
    EXPECT_FALSE (LineParseCls::IsGWordAllowed (110, 'X'));
    EXPECT_TRUE (LineParseCls::IsMWordAllowed (98, 'L'));
    EXPECT_FALSE (LineParseCls::IsMWordAllowed (12, 'P'));

    LineParseCls::WordTally tally {};
    EXPECT_EQ (p.parser.ClaimWords ("DE", tally), 0);
    EXPECT_EQ (p.parser.ClaimWords ("D", tally), 0);  // D twice is allowed
    EXPECT_EQ (p.parser.ClaimWords ("E", tally), 'D'); // E once D was claimed twice
}

TEST (ParserCodeTables, IndexesAndCodeTexts)
{
    Interpreter::BuildCodeRowIndexes();
    EXPECT_EQ (Interpreter::MCodeRowIndex[0], 34);
    EXPECT_EQ (Interpreter::MCodeRowIndex[20], -1);
    EXPECT_EQ (Interpreter::GCodeRowIndex[386], -1);
    ASSERT_GE (Interpreter::GCodeRowIndex[382], 0);
    EXPECT_EQ (Interpreter::GCodeTable[Interpreter::GCodeRowIndex[382]].code, 382);
    EXPECT_STREQ (Interpreter::GCodeTable[0].allowed, "XYZABCUVW@^HE");
    EXPECT_STREQ (Interpreter::FindGCodeRow (170)->help, "G17 sets XY plane. Plane is used with arc, circle and cycle commands.");
    EXPECT_EQ (Interpreter::FindMCodeRow (98)->group, 10);
    EXPECT_EQ (Interpreter::FindMCodeRow (100), nullptr);

    int gRows = 0;
    for (int v = 0; v < Interpreter::GCodeIndexSize; ++v)
        gRows += Interpreter::GCodeRowIndex[v] >= 0;
    EXPECT_EQ (gRows, Interpreter::GCodeTableSize);

    EXPECT_EQ (Interpreter::GCodeText (0), "G0");
    EXPECT_EQ (Interpreter::GCodeText (100), "G10");
    EXPECT_EQ (Interpreter::GCodeText (382), "G38.2");
    EXPECT_EQ (Interpreter::MCodeText (30), "M30");
}

TEST (ParserWordRules, LetterWordsAfterItemsThatChangeHowTheLineIsRead)
{
    // Letter words are read only where the text is program text of a started
    // frame and no lines are passed over. Each program has a line that would
    // fail if its letter words were read ("X1 X1": two X words): it must be
    // passed over after what comes before it, on its line or on an earlier one.
    struct ProgramCase
    {
        std::vector<std::string> program;
        const char* message; ///< "" when the run reaches its end
    };
    const char* twice = "Multiple 'X' words in one line";
    const ProgramCase cases[] = {
        { { "GOTO 20", "X1 X1", "N20 X2" }, "" },
        { { "GOTO 20", "X1 X1 (skipped)", "N20 X2 X2" }, twice },
        { { "IF [0] X1 X1", "X2" }, "" },
        { { "IF [1] THEN X1 X1" }, twice },
        // The same after a first line, where the words of a line are read directly.
        { { "G0", "GOTO 20", "X1 X1", "N20 X2" }, "" },
        { { "G0", "IF [0] X1 X1", "X2" }, "" },
        { { "G0", "G1 IF [0] X1 X1" }, "Unknown function 'F'" },
        { { "G0", "IF [1] THEN X1 X1" }, twice },
        { { "G0", "G2 X2 I1 J0 I1" }, "Multiple 'I' words in one line" },
        { { "o100 sub", "X1 X1", "o100 endsub", "X2" }, "" },
        { { "o100 sub", "X1", "o100 endsub", "X2 X2" }, twice },
        { { "o100 if [0]", "X1 X1", "o100 endif", "X2" }, "" },
        { { "o100 if [1]", "X1 X1", "o100 endif" }, twice },
        { { "!{", "X1 X1", "!} X2" }, "" },
        { { "!{ X1 X1", "!} X2 X2" }, twice },
        { { "(before) X1 X1" }, twice },
        { { "#1 = 2 X1 X1" }, twice },
        { { "%", "x1 X1", "%" }, twice },
        { { "%", "X1 Y2", "%", "X1 X1" }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program.front() + " / " + c.program.back());
        Parser p;
        const int r = p.run (c.program);
        EXPECT_EQ (p.message(), c.message);
        EXPECT_EQ (r, c.message[0] == 0 ? -1 : 1);
    }
}

TEST (ParserWordRules, PlainGCodesReadAsTheirValue)
{
    // A code written as plain digits is read without the number reader; it
    // must store, clash and fail exactly as the same number read as a value.
    Parser plain, value;
    for (int n = 0; n <= 1100; ++n)
    {
        const std::string digits = std::to_string (n);
        for (const std::string& written : { digits, "0" + digits, "00" + digits })
        {
            for (const char* rest : { "X1", " G0", "" })
            {
                const std::string line = "G" + written + rest;
                SCOPED_TRACE (line);
                ASSERT_EQ (plain.line (line), value.line ("G[" + written + "]" + rest));
                ASSERT_EQ (plain.message(), value.message());
                for (int g = 0; g < Interpreter::LineParseTypes::gGroupCount; ++g)
                    ASSERT_EQ (plain.block().G[g], value.block().G[g]) << "group " << g;
            }
        }
    }
}

TEST (ParserWordRules, PlainLetterWordsReadAsTheirValues)
{
    // The plain words of a line are read in one pass; each line must give
    // the record (every word's flag and value, bit for bit), the result and
    // the message of the same line with its numbers read as values.
    struct LinePair
    {
        const char* plain;
        const char* asValues;
    };
    const LinePair pairs[] = {
        { "G1 X0.2002 Y0.0000 Z-1.9823", "G1 X[0.2002] Y[0.0000] Z[-1.9823]" },
        { "G1X107.9760Y-.5Z+3.", "G1X[107.9760]Y[-.5]Z[3.]" },
        { "g1 x1 y2 z3 f1500", "g1 x[1] y[2] z[3] f[1500]" },
        { "G2 X400000.0000 Y0 I1.0000 J0", "G2 X[400000.0000] Y[0] I[1.0000] J[0]" },
        { "G2 X2 Y0 i1 J0", "G2 X[2] Y[0] i[1] J[0]" },
        { "I1 J0 X2", "I[1] J[0] X[2]" },
        { "X1\tY2  \t Z3", "X[1]\tY[2]  \t Z[3]" },
        { "X1 Y2 (note) Z3", "X[1] Y[2] (note) Z[3]" },
        { "X1 Y2 ; rest", "X[1] Y[2] ; rest" },
        { "X1 G1 Y2 M3 S2000 Z3", "X[1] G1 Y[2] M3 S[2000] Z[3]" },
        { "G1 X1 T1 D1 Y2", "G1 X[1] T[1] D[1] Y[2]" },
        { "X1 Y#1 Z2", "X[1] Y#1 Z[2]" },
        { "X1 Y[1+1] Z2", "X[1] Y[1+1] Z[2]" },
        { "G1 X12345678901234567890 Y1", "G1 X[12345678901234567890] Y[1]" },
        { "G1 X0.00000000000000000000001 Y1", "G1 X[0.00000000000000000000001] Y[1]" },
        { "G16 G1 @2 ^30", "G16 G1 @[2] ^[30]" },
        { "G1 X1 E1 H1 L1 P1 Q1 R1", "G1 X[1] E[1] H[1] L[1] P[1] Q[1] R[1]" },
        { "G1 X#1 Y#2 Z#3 A#5001 B#1000", "G1 X[#1] Y[#2] Z[#3] A[#5001] B[#1000]" },
        { "G1 X#1Y#0002 Z-1", "G1 X[#1]Y[#0002] Z[-1]" },
        { "G1 X-#1 Y# 2 Z#<_a>", "G1 X-[#1] Y[# 2] Z[#<_a>]" },
        { "G1 X#1.5", "G1 X[#1.5]" },
        { "G1 X#1234567890", "G1 X[#1234567890]" },
        { "G1 X#1 X#2", "G1 X[#1] X[#2]" },
        // The pass stops where the words' reader reports.
        { "X1 X2", "X[1] X[2]" },
        { "G1 X1 Y2 X3", "G1 X[1] Y[2] X[3]" },
        { "G2 X1 I1 I2", "G2 X[1] I[1] I[2]" },
        { "X1 Y--2", "X[1] Y--2" },
        { "X1 Y1.2.3", "X[1] Y[1.2].3" },
        { "X1 Y", "X[1] Y" },
        { "X1 IF [1]", "X[1] IF [1]" },
        { "X1 Y2 %", "X[1] Y[2] %" },
        { "X1 Y2 K", "X[1] Y[2] K" },
    };
    for (const LinePair& pair : pairs)
    {
        SCOPED_TRACE (pair.plain);
        // Parameters the lines read, set on a first line.
        const char* setup = "#1=2.5 #2=-0.125 #3=[10 ** 300] #5001=3 #1000=4 #<_a>=5";
        Parser plain, value;
        plain.start ({ setup, pair.plain });
        value.start ({ setup, pair.asValues });
        ASSERT_EQ (plain.parser.ParseLine(), 0) << plain.message();
        ASSERT_EQ (value.parser.ParseLine(), 0);
        ASSERT_EQ (plain.parser.ParseLine(), value.parser.ParseLine());
        EXPECT_EQ (plain.message(), value.message());
        EXPECT_EQ (plain.block().WordsSet, value.block().WordsSet);
        for (int w = 0; w < LineParseCls::wordCount; ++w)
        {
            const auto& a = plain.block().Words[w];
            const auto& b = value.block().Words[w];
            EXPECT_EQ (a.present, b.present) << "word " << w;
            EXPECT_EQ (std::memcmp (&a.value, &b.value, sizeof (double)), 0) << "word " << w;
        }
    }
}
