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
