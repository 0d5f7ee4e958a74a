#include "interpreter/exec/RunFixture.h"

#include "interpreter/source/CallFlowCls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// An O-word call enters a sub whose line holds the O-word alone without
// reading that line again; every other sub line is read as the call's first
// line. Both ways must leave the same run: the same records, message, error
// line and line counts.

namespace
{
    using Interpreter::CallFlowCls;

    bool isBareLine (const char* text, const char* key)
    {
        return CallFlowCls::IsBareSubLine (text, (int) std::strlen (text), key);
    }

    /** What a run leaves that the way into a sub could change. */
    std::string subCallOutcome (RunTest::Runner& t, int result)
    {
        std::ostringstream out;
        out << "result " << result << ", \"" << t.Message() << "\"";
        int errorLine = -1;
        const std::string errorText = t.errors.GetErrorLine (errorLine);
        out << " at " << errorLine << " '" << errorText << "'";
        const auto& progress = t.Parser().GetProgress();
        out << ", lines " << progress.GetLinesExecuted() << ", highest " << progress.GetHighestLine()
            << ", stopped at " << progress.GetStoppedAtLine() << "\n";
        for (const MotionCmd::Data& r : t.sink.records)
        {
            out << r.type << " line " << r.line;
            if (r.IsMove())
                out << " to " << r.move.end[0] << ' ' << r.move.end[1] << ' ' << r.move.end[2];
            out << "\n";
        }
        return out.str();
    }

    std::string runSubCalls (const std::vector<std::string>& program, int lineLimit = 0)
    {
        RunTest::Runner t;
        t.runner.GetOptions().LineLimit = lineLimit;
        const int result = t.Machine (program);
        return subCallOutcome (t, result);
    }

    /** The program with every bare "sub" line given a trailing blank, which
        the reader passes over but which sends the call the general way. */
    std::vector<std::string> withSubLinesRead (std::vector<std::string> program)
    {
        for (auto& line : program)
            if (isBareLine (line.c_str(), ("o" + std::to_string (std::atoi (line.c_str() + 1))).c_str()))
                line += " ";
        return program;
    }
}

TEST (CallFlowSubLine, OnlyTheOWordAloneIsABareSubLine)
{
    struct Case { const char* text; const char* key; bool expected; };
    const Case cases[] = {
        { "o100 sub", "o100", true },
        { "O100 SUB", "o100", true },
        { "o100sub", "o100", true },
        { "o100\t  Sub", "o100", true },
        { "o0100 sub", "o100", true },      // the number as read, leading zeros and all
        { "o0 sub", "o0", true },
        { "o000 sub", "o0", true },
        { "o123456789 sub", "o123456789", true },
        { "o100 sub", "o10", false },       // another sub's line
        { "o100 sub", "o1000", false },
        { "o1234567890 sub", "o1234567890", false }, // longer than plain digits
        { "o100.0 sub", "o100", false },
        { " o100 sub", "o100", false },     // blanks before or after
        { "o100 sub ", "o100", false },
        { "o100 sub (cut)", "o100", false }, // a comment
        { "o100 sub ;", "o100", false },
        { "o100 subx", "o100", false },
        { "o100 su", "o100", false },
        { "o100 call", "o100", false },
        { "o<100> sub", "o100", false },    // a name in brackets or an expression
        { "o[100] sub", "o100", false },
        { "n10 o100 sub", "o100", false },
        { "o sub", "o", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ (isBareLine (c.text, c.key), c.expected) << c.text << " / " << c.key;

    // A NUL inside the line ends it for the reader: such a line is read.
    const char withNul[] = "o100 s\0b";
    EXPECT_FALSE (CallFlowCls::IsBareSubLine (withNul, (int) sizeof (withNul) - 1, "o100"));
}

TEST (CallFlowSubLine, ABareSubLineEntersTheSubAsReadingItWould)
{
    const std::vector<std::vector<std::string>> programs = {
        // Arguments, two moves, a return value used by the caller.
        { "G21 G90 G17", "o100 sub", "G1 X#1 Y#2 Z-1 F100", "G1 X[#1 + 0.5] Y[#2 + 0.5]", "o100 endsub", "G0 Z5",
          "o100 call [1] [2]", "o100 call [3] [4]", "G0 X#<_return>", "M2" },
        // A return with a value, calls nested in a sub, recursion with a depth count.
        { "o7 sub", "o7 if [#1 GT 0]", "G91 G0 X1", "o7 call [#1 - 1]", "o7 endif", "o7 return [#1 * 2]", "o7 endsub",
          "o8 sub", "o7 call [3]", "G90 G0 Y#5000", "o8 endsub", "o8 call", "o8 call", "M2" },
        // A sub defined inside a loop body and called from a loop, numbers written in other ways.
        { "O020 SUB", "G91 G1 X1 F50", "O20 ENDSUB", "#5 = 0", "o1 while [#5 LT 3]", "#5 = [#5 + 1]", "o20 call",
          "o[20] call", "o1 endwhile", "G90 G0 X0", "M30" },
        // Errors inside the sub: the message, its line and what ran before it.
        { "o5 sub", "G1 X1 F100", "G1 X2 Q7", "o5 endsub", "o5 call", "M2" },
        { "o5 sub", "G0 X1", "o5 endsub", "o5 call", "o5 call [1] [2] (with a comment)", "o6 call", "M2" },
        // The sub without its endsub, and an endsub of another sub.
        { "o5 sub", "G0 X1", "o6 endsub", "o5 call", "M2" },
        { "G0 X1", "o5 call", "M2", "o5 sub", "G0 Y1" },
        // A GOTO-free label flow next to a sub, and a sub that calls one further down.
        { "o9 sub", "o10 call [#1 + 1]", "o9 endsub", "o10 sub", "G0 X#1", "o10 endsub", "o9 call [4]", "M2" },
        // M99 in a sub returns; a sub line with blanks around it is read as ever.
        { "o3 sub", "G0 Z1", "M99", "o3 endsub", " o4 sub ", "G0 Z2", "o4 endsub", "o3 call", "o4 call", "M2" },
    };

    for (const auto& program : programs)
    {
        std::string text;
        for (const auto& line : program)
            text += line + " | ";
        EXPECT_EQ (runSubCalls (program), runSubCalls (withSubLinesRead (program))) << text;
    }
}

TEST (CallFlowSubLine, TheLineLimitStopsAtTheSameLineEitherWay)
{
    // Each limit stops at another point of the calls, one of them on the sub line itself.
    const std::vector<std::string> program = { "o100 sub", "G91 G1 X1 F100", "o100 endsub", "o100 call", "o100 call",
                                               "o100 call", "M2" };
    for (int limit = 1; limit <= 14; ++limit)
        EXPECT_EQ (runSubCalls (program, limit), runSubCalls (withSubLinesRead (program), limit)) << "limit " << limit;
}
