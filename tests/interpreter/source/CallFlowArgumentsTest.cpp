#include "interpreter/exec/RunFixture.h"

#include "interpreter/source/CallFlowCls.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A call's argument written as a bracketed plain number, and a bracketed
// O-word number, are read without the general value reader; everything else
// goes to that reader. Both ways must give the same bits, the same read
// position and, for a run, the same parameters and messages.

namespace
{
    using Interpreter::CallFlowCls;
    using Interpreter::LineTextCls;

    uint64_t bitsOf (double v)
    {
        uint64_t bits = 0;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    }

    struct Taken
    {
        bool taken = false;
        double value = 0.0;
        int pos = 0;
    };

    Taken take (const std::string& text, int start = 0)
    {
        LineTextCls line;
        std::memcpy (line.Buffer(), text.data(), text.size());
        line.SetLength ((int) text.size());
        line.SetPos (start);
        Taken t;
        t.taken = CallFlowCls::TakeBracketedNumber (line, t.value);
        t.pos = line.Pos();
        return t;
    }

    double global (RunTest::Runner& t, const char* name)
    {
        return t.state.parameters.GetValue (name, true, true, -1);
    }

    /** What a run of a call leaves: result, message, error line and the
        arguments as the sub saw them (as bits: -0 and 0 differ). */
    std::string callOutcome (const std::string& callLine)
    {
        RunTest::Runner t;
        const int result = t.Machine ({ "o1 sub", "#<_a> = #1", "#<_b> = #2", "#<_c> = #3", "o1 endsub", callLine,
                                        "#<_after> = 1", "M2" });
        int errorLine = -1;
        t.errors.GetErrorLine (errorLine);
        std::string out = "result " + std::to_string (result) + " \"" + t.Message() + "\" at " + std::to_string (errorLine);
        for (const char* name : { "_a", "_b", "_c", "_after" })
            out += std::string (" ") + name + "=" + std::to_string (bitsOf (global (t, name)));
        return out;
    }
}

TEST (CallFlowArguments, APlainBracketedNumberReadsAsTheNumberDoes)
{
    // Accepted: the value must be what from_chars gives for the number.
    struct Case { const char* text; const char* number; int end; };
    const Case accepted[] = {
        { "[1.0000]", "1.0000", 8 },
        { "[0.0000]", "0.0000", 8 },
        { "[-2.5]", "-2.5", 6 },
        { "[+3]", "3", 4 },
        { "[ 4.25 ]", "4.25", 8 },
        { "[\t-7\t]", "-7", 6 },
        { "[-0]", "-0", 4 },
        { "[-0.0]", "-0.0", 6 },
        { "[.5]", "0.5", 4 },
        { "[7.]", "7", 4 },
        { "[-.125]", "-0.125", 7 },
        { "[0.1]", "0.1", 5 },
        { "[00012.5000]", "12.5", 12 },
        { "[1234567.12345678]", "1234567.12345678", 18 },
        { "[9007199254740992]", "9007199254740992", 18 },
        { "[1.5] [2]", "1.5", 5 },
        { "[1.5]X1", "1.5", 5 },
    };
    for (const Case& c : accepted)
    {
        double expected = 0.0;
        const char* const n = c.number;
        const bool negative = n[0] == '-';
        std::from_chars (n + (negative ? 1 : 0), n + std::strlen (n), expected);
        if (negative)
            expected = -expected;
        const Taken t = take (c.text);
        EXPECT_TRUE (t.taken) << c.text;
        EXPECT_EQ (bitsOf (t.value), bitsOf (expected)) << c.text;
        EXPECT_EQ (t.pos, c.end) << c.text;
    }

    // Declined: nothing read, so the general reader sees the text as it was.
    const char* declined[] = {
        "1.5",   "[]",      "[ ]",      "[1.5",   "[1.5 ",    "[1e3]",    "[1.5e-3]", "[1 + 2]", "[-[1]]",
        "[[1]]", "[#1]",    "[#<x>]",   "[- 1]",  "[+-1]",    "[--1]",    "[1..2]",   "[1.2.3]", "[.]",
        "[-]",   "[abs[1]]", "[1,2]",   "[12345678901234567890]", "[123456789.123456789]", "[9007199254740993]", "[1.5)",
        "[0.12345678901234567890123]", "[nan]",  "[inf]",
    };
    for (const char* text : declined)
    {
        const Taken t = take (text);
        EXPECT_FALSE (t.taken) << text;
        EXPECT_EQ (t.pos, 0) << text;
    }

    // The read position counts from where it stands, and the line's length bounds the read.
    const Taken later = take ("o1 call [2.5]", 8);
    EXPECT_TRUE (later.taken);
    EXPECT_EQ (later.value, 2.5);
    EXPECT_EQ (later.pos, 13);
    EXPECT_FALSE (take ("o1 call [2.5]", 7).taken);
    EXPECT_FALSE (take ("[2.5").taken);
}

TEST (CallFlowArguments, ACallGivesTheSameRunAsTheGeneralReader)
{
    // Each pair: a call line the short way and the same arguments written so
    // that only the general reader takes them (one more bracket).
    struct Pair { const char* plain; const char* general; };
    const Pair pairs[] = {
        { "o1 call [1.0000] [0.0000]", "o1 call [[1.0000]] [[0.0000]]" },
        { "o1 call [-2.5] [+3] [ 4.25 ]", "o1 call [[-2.5]] [[+3]] [[ 4.25 ]]" },
        { "o1 call [-0] [-0.0] [.5]", "o1 call [[-0]] [[-0.0]] [[.5]]" },
        { "o1 call [0.1] [7.] [-.125]", "o1 call [[0.1]] [[7.]] [[-.125]]" },
        { "o1 call [1234567.12345678] [9007199254740992]", "o1 call [[1234567.12345678]] [[9007199254740992]]" },
        { "o1 call [1] (a comment) [2]", "o1 call [[1]] (a comment) [[2]]" },
        { "o1 call [1][2]", "o1 call [[1]][[2]]" },
        { "o[1] call [3]", "o[[1]] call [[3]]" },
        { "o[01.0] call [3]", "o[[01.0]] call [[3]]" },
        { "o[1.4] call", "o[[1.4]] call" },
    };
    for (const Pair& p : pairs)
        EXPECT_EQ (callOutcome (p.plain), callOutcome (p.general)) << p.plain;
}

TEST (CallFlowArguments, ArgumentsTheShortReaderLeavesKeepTheirMeaningAndErrors)
{
    // Read the general way: values from expressions and parameters, and the
    // errors with their texts, as before.
    RunTest::Runner t;
    ASSERT_EQ (t.Machine ({ "#5 = 2", "o1 sub", "#<_a> = #1", "#<_b> = #2", "#<_c> = #3", "o1 endsub",
                            "o1 call [1.5 * 2] [[1 + 2] * #5] [ -[4] ]", "M2" }),
               -1) << t.Message();
    EXPECT_EQ (global (t, "_a"), 3.0);
    EXPECT_EQ (global (t, "_b"), 6.0);
    EXPECT_EQ (global (t, "_c"), -4.0);

    const std::vector<std::string> faulty = {
        "o1 call [1.5",        // a missing bracket
        "o1 call []",          // an empty argument
        "o1 call 1.5",         // no bracket at all
        "o1 call [1.5] x",
        "o1 call [1,5]",
    };
    for (const std::string& line : faulty)
    {
        const std::string outcome = callOutcome (line);
        EXPECT_NE (outcome.find ("result 1 "), std::string::npos) << line << ": " << outcome;
    }

    // At most 31 arguments are read; the rest of the line is left as it stands.
    std::string many = "o1 call";
    std::string manyGeneral = "o1 call";
    for (int i = 1; i <= 33; ++i)
    {
        many += " [" + std::to_string (i) + ".5]";
        manyGeneral += " [[" + std::to_string (i) + ".5]]";
    }
    EXPECT_EQ (callOutcome (many), callOutcome (manyGeneral));
}

TEST (CallFlowArguments, OWordsReadTheSameWhateverTheirSpelling)
{
    // Each pair: an O-word program spelt one way and the plain lower-case
    // way: the same run.
    struct Pair { std::vector<std::string> spelt, plain; };
    const std::vector<std::string> plainCall = { "o1 sub", "#<_a> = #1", "o1 endsub", "o1 call [2]", "M2" };
    const Pair pairs[] = {
        { { "O1 SUB", "#<_a> = #1", "O1 ENDSUB", "O1 CALL [2]", "M2" }, plainCall },
        { { "o1 Sub", "#<_a> = #1", "o1 EndSub", "o1 cAlL[2]", "M2" }, plainCall },
        { { "o 1 sub", "#<_a> = #1", "o1\tendsub", "o  1  call  [2]", "M2" }, plainCall },
        { { "o001 sub (the sub)", "#<_a> = #1", "o01 endsub ; its end", "o0001 call [2] (a call)", "M2" }, plainCall },
        { { "o[1] sub", "#<_a> = #1", "o[0.6 + 0.4] endsub", "o[1.2] call [2]", "M2" }, plainCall },
        { { "o<One> sub", "#<_a> = #1", "o<one> endsub", "O<ONE> call [2]", "M2" },
          { "o<one> sub", "#<_a> = #1", "o<one> endsub", "o<one> call [2]", "M2" } },
        { { "#<_a> = 0", "O2 WHILE [#<_a> LT 3]", "#<_a> = [#<_a> + 1]", "o2 EndWhile", "O3 IF [#<_a> EQ 3]", "#<_a> = 7",
            "o3 ElseIf [1]", "o3 ELSE", "O3 endif", "M2" },
          { "#<_a> = 0", "o2 while [#<_a> lt 3]", "#<_a> = [#<_a> + 1]", "o2 endwhile", "o3 if [#<_a> eq 3]", "#<_a> = 7",
            "o3 elseif [1]", "o3 else", "o3 endif", "M2" } },
        { { "o4 DO", "#<_a> = [#<_a> + 1]", "O4 WHILE [#<_a> LT 2]", "O5 REPEAT [2]", "#<_a> = [#<_a> * 2]",
            "o5 EndRepeat", "M2" },
          { "o4 do", "#<_a> = [#<_a> + 1]", "o4 while [#<_a> lt 2]", "o5 repeat [2]", "#<_a> = [#<_a> * 2]",
            "o5 endrepeat", "M2" } },
    };
    auto outcome = [] (const std::vector<std::string>& program)
    {
        RunTest::Runner t;
        const int result = t.Machine (program);
        return std::to_string (result) + " \"" + t.Message() + "\" " + std::to_string (bitsOf (global (t, "_a")));
    };
    for (const Pair& p : pairs)
    {
        EXPECT_EQ (outcome (p.spelt), outcome (p.plain)) << p.spelt.front() << " ... " << p.spelt[p.spelt.size() - 2];
        EXPECT_EQ (outcome (p.plain).substr (0, 5), "-1 \"\"") << p.plain.front();
    }

    // Words that are no keyword, and keywords out of place, with their messages.
    struct Fault { std::vector<std::string> program; const char* message; };
    const Fault faults[] = {
        { { "o1 cal [2]", "M2" }, "Unknown O-word 'cal'" },
        { { "o1 callx", "M2" }, "Unknown character 'x'" }, // "call" and a stray letter
        { { "O1 ELSIF", "M2" }, "Unknown O-word 'ELSIF'" },
        { { "o1 endsub", "M2" }, "Unexpected O-word 'endsub' without 'sub' ('o1')" },
        { { "o07 return", "M2" }, "Unexpected O-word 'return' without 'sub' ('o7')" },
        { { "O2 ENDWHILE", "M2" }, "Unexpected O-word 'endwhile' without 'while' ('o2')" },
        { { "G0 X1 o1 call", "M2" }, "'O' should be first word in line" },
        { { "o9 call", "M2" }, "Subprocedure 'o9' does not exists" },
    };
    for (const Fault& f : faults)
    {
        RunTest::Runner t;
        EXPECT_EQ (t.Machine (f.program), 1) << f.program.front();
        EXPECT_NE (t.Message().find (f.message), std::string::npos) << f.program.front() << ": " << t.Message();
    }
}

TEST (CallFlowArguments, ArgumentsAreNamedByTheirLettersInTheCall)
{
    // The letters in argument order: a, b, c, then i, j, k, then d on; the
    // names live in the call's frame only, and the return value in _return.
    RunTest::Runner t;
    ASSERT_EQ (t.Machine ({ "o1 sub", "#<_a> = #<avalue>", "#<_b> = #<bvalue>", "#<_c> = #<cvalue>", "#<_i> = #<ivalue>",
                            "#<_d> = #<dvalue>", "o1 endsub [#<avalue> + #<ivalue>]", "o1 call [1] [2] [3] [4] [5] [6] [7]",
                            "#<_outside> = [EXISTS[#<avalue>]]", "M2" }),
               -1) << t.Message();
    EXPECT_EQ (global (t, "_a"), 1.0);
    EXPECT_EQ (global (t, "_b"), 2.0);
    EXPECT_EQ (global (t, "_c"), 3.0);
    EXPECT_EQ (global (t, "_i"), 4.0);
    EXPECT_EQ (global (t, "_d"), 7.0);
    EXPECT_EQ (global (t, "_outside"), 0.0);
    EXPECT_EQ (global (t, "_return"), 5.0);
}
