/*
 * Runs the subroutine pre-scan over small and large programs and checks what it answers and
 * registers. The helpers load a program as one memory text or as a list of lines, then turn the
 * result into a ScanOutcome that is compared as a whole. One runner serves many programs, so both
 * loaders empty the registry and the errors first. Here the scan answers -1 when it runs to the
 * end, 1 on an error and 2 when told to stop. Comparing the two ways cannot show a mistake they
 * share, so other tests check fixed results.
 */
#include "interpreter/exec/RunFixture.h"

#include "core/ThreadHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The subroutine pre-scan passes the lines it has nothing to do with in one
// search of a block source (a file or memory load); a list source has no such
// search, so every line there goes the scan's line-by-line way. The same
// program scanned from both must give the same answer, message, line and subs.

namespace
{
    struct ScanOutcome
    {
        int answer = 0;
        std::string message;
        int errorLine = -1;
        std::vector<std::string> subs; ///< key, kind and line of each entry

        // The subs are compared in the order ForEach visits them, so a differing order also counts
        // as a difference.
        bool operator== (const ScanOutcome& o) const
        {
            return answer == o.answer && message == o.message && errorLine == o.errorLine && subs == o.subs;
        }
    };

    std::ostream& operator<< (std::ostream& out, const ScanOutcome& o)
    {
        out << "answer " << o.answer << ", \"" << o.message << "\" at " << o.errorLine << ", subs";
        for (const auto& s : o.subs)
            out << ' ' << s;
        return out;
    }

    ScanOutcome scan (RunTest::Runner& t, Corvantix::ThreadHandler* progress = nullptr)
    {
        ScanOutcome o;
        o.answer = t.runner.ScanSubroutines (progress);
        o.message = t.errors.FormatMessage (true);
        t.errors.GetErrorLine (o.errorLine);
        // An entry reads key:kind:line with lines counted from 0, so O100 sub at index 4100 gives
        // "o100:2:4100".
        t.runner.GetSubs().ForEach ([&o] (const std::string& key, const Interpreter::SubsCls::Data& d) {
            o.subs.push_back (key + ":" + std::to_string (d.Kind) + ":" + std::to_string (d.StartLine));
        });
        return o;
    }

    /** Scans the program loaded as one memory text (a block source). */
    ScanOutcome scanAsBlocks (RunTest::Runner& t, const std::vector<std::string>& program)
    {
        std::string text;
        for (const auto& l : program)
            text += l + "\n";
        t.runner.GetSubs().Clear();
        t.errors.Clear();
        // The size is passed along because some tested lines hold a zero byte, which must not end
        // the text early.
        t.lines.LoadFromMemory (text.data(), (int) text.size(), L"scan", false);
        return scan (t);
    }

    /** Scans the program as a list of lines, every line read by the scan. */
    ScanOutcome scanAsList (RunTest::Runner& t, const std::vector<std::string>& program)
    {
        t.runner.GetSubs().Clear();
        t.errors.Clear();
        t.lines.LoadFromStringList (program, "scan");
        return scan (t);
    }

    std::vector<std::string> plainLines (int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back ("G1 X" + std::to_string (i % 50) + " Y1");
        return lines;
    }

    /** The line under test first, second, and past several thousand plain
        lines, each time with a sub after it that the scan must still find. */
    std::vector<std::vector<std::string>> programsAround (const std::string& line)
    {
        std::vector<std::vector<std::string>> programs;
        // At 5000 the tested line starts 49,000 bytes in: each 50 plain lines take 10 * 9 + 40 *
        // 10 = 490 bytes with their newlines.
        for (int before : { 0, 1, 5000 })
        {
            std::vector<std::string> p = plainLines (before);
            p.push_back (line);
            for (const auto& l : plainLines (3))
                p.push_back (l);
            p.push_back ("O9 sub");
            p.push_back ("G1 X2");
            p.push_back ("O9 endsub");
            for (const auto& l : plainLines (10))
                p.push_back (l);
            programs.push_back (p);
        }
        return programs;
    }
}

TEST (InterpSubsScan, ABlockSourceScansAsTheLineByLineScanDoes)
{
    const std::string longComment = "(" + std::string (600, 'x') + ")";
    // Strings given a length keep their zero byte. The two y comments make lines of exactly 511
    // and 512 characters: "G1 X1 (" and ")" take 8, and 503 or 504 letters fill the rest.
    const std::vector<std::string> lines = {
        "G1 X1 Y1", "", "   ", "\t\v\f", "(comment)", "/O100 sub", "N10 O100 sub", "#1 = 5", "#!/bin/sh",
        "O100 sub", "o100 sub", "  O100 sub", "\tO100 sub", "O100 (label)", "O100", "o<name> sub", "o100 call",
        "O100 endsub", "O9 sub", "O<bad", "O", "%", "  %", "!{", "!x = 1", "!}", "!", std::string ("\0O100 sub", 9),
        std::string ("  \0%", 4), "\x01G1", "\x0eG1", "~G1", "\x7fG1", "\xC3\xA9", "G1 " + longComment,
        "G1 X1 (" + std::string (511 - 8, 'y') + ")", "G1 X1 (" + std::string (512 - 8, 'y') + ")",
        "o100 call [1] [2]", "O100 CALL", "o 100\tcall", "o100call", "o1234567890 call", "o100.5 call", "o-1 call",
        "o100 su", "o100 SUBX", "o100 (call)", std::string ("o100 s\0b", 8), std::string ("o100 c\0ll", 9),
    };

    RunTest::Runner t;
    for (const auto& line : lines)
    {
        for (const auto& program : programsAround (line))
        {
            // The tested line and what follows it are 1 + 3 + 3 + 10 = 17 lines, so size - 17 is
            // its index: 5017 lines give 5000.
            SCOPED_TRACE ("line '" + line + "' at " + std::to_string (program.size() - 17));
            const ScanOutcome byList = scanAsList (t, program);
            const ScanOutcome byBlocks = scanAsBlocks (t, program);
            EXPECT_EQ (byBlocks, byList);
        }
    }
}

TEST (InterpSubsScan, SubsAndErrorsFarIntoTheProgramKeepTheirLines)
{
    RunTest::Runner t;
    std::vector<std::string> program = plainLines (9000);
    program[4100] = "O100 sub";
    program[4101] = "O100 endsub";
    program[8191] = "o<here>";
    const ScanOutcome found = scanAsBlocks (t, program);
    EXPECT_EQ (found.answer, -1);
    // The label stands later in the program but is listed first, so ForEach does not follow
    // program order. Its key has lost the angle brackets.
    EXPECT_EQ (found.subs, (std::vector<std::string> { "here:4:8191", "o100:2:4100" }));

    program[8500] = " o100 sub";
    const ScanOutcome twice = scanAsBlocks (t, program);
    EXPECT_EQ (twice.answer, 1);
    EXPECT_EQ (twice.errorLine, 8500);
    EXPECT_EQ (twice.message, scanAsList (t, program).message);

    // 606 characters, nearly all trailing blanks: blanks count towards the line limit.
    program[8500] = "G1 X1 " + std::string (600, ' ');
    const ScanOutcome tooLong = scanAsBlocks (t, program);
    EXPECT_EQ (tooLong.answer, 1);
    EXPECT_EQ (tooLong.errorLine, 8500);
    EXPECT_NE (tooLong.message.find ("line too long"), std::string::npos);

    // A '%' ends the text: nothing after it is scanned.
    program[8500] = "%";
    program[8600] = "O200 sub";
    const ScanOutcome ended = scanAsBlocks (t, program);
    EXPECT_EQ (ended.answer, -1);
    EXPECT_EQ (ended.subs.size(), 2u);
}

TEST (InterpSubsScan, AStopRequestEndsTheScanOfAProgramWithoutSubs)
{
    // A progress handler that refuses to go on at its first report and counts the reports, so the
    // test can tell that the scan did not ask again.
    struct StopAtOnce : Corvantix::ThreadHandler
    {
        bool ThreadProgress (std::thread::id, double) override
        {
            ++reports;
            return false;
        }
        int reports = 0;
    } stop;

    RunTest::Runner t;
    std::vector<std::string> program = plainLines (50000);
    program.push_back ("O1 sub");
    std::string text;
    for (const auto& l : program)
        text += l + "\n";
    t.lines.LoadFromMemory (text.data(), (int) text.size(), L"scan", false);

    EXPECT_EQ (t.runner.ScanSubroutines (&stop), 2);
    EXPECT_EQ (stop.reports, 1);
    // O1 sub is the last line, after 50000 plain ones; its absence shows that the scan stopped
    // before reaching it.
    EXPECT_EQ (t.runner.GetSubs().Find ("o1", Interpreter::SubsCls::kindProgramSub), nullptr);
}

TEST (InterpSubsScan, CallsAndOtherOWordsRegisterNothingSubsAndLabelsAreFound)
{
    // Each line stands at 0 (read by itself) and after a plain line (in the
    // search), and again after another O-word line; the subs it registers
    // besides o9, whose line follows it at 4.
    struct Case
    {
        const char* line;
        // Key and kind of the expected entry, without its line; empty when the tested line
        // registers nothing.
        const char* registered;
    };
    // The number is normalised before it becomes the key: "o 0100Sub" loses its blank and leading
    // zero and gives o100. The three letters "sub" are enough, so SUBX is kind 2 while "su"
    // registers nothing. A bare number, or one followed by a comment, is a label, kind 4.
    const Case cases[] = {
        { "o100 call [1] [2]", "" },   { "O100 CALL", "" },         { "o 100\tcall", "" },
        { "o100call [1]", "" },        { "o0100 endsub", "" },      { "o123456789 return [1]", "" },
        { "o7 while [1]", "" },        { "o100 su", "" },           { "o100 s", "" },
        { "o100 sub", "o100:2" },      { "O100 SUBX", "o100:2" },   { "o 0100Sub", "o100:2" },
        { "o100", "o100:4" },          { "o100 (call)", "o100:4" }, { "o100 ;call", "o100:4" },
        { "o100 /call", "o100:4" },    { "o[100] sub", "o100:2" },  { "o<name> sub", "name:2" },
    };

    RunTest::Runner t;
    for (const Case& c : cases)
    {
        for (const std::vector<std::string>& before : { std::vector<std::string> {}, plainLines (1),
                                                        std::vector<std::string> { "o5 call" } })
        {
            std::vector<std::string> program = before;
            program.push_back (c.line);
            // o5 is never defined, yet the answer must be -1: the scan does not check that a
            // called sub exists.
            program.push_back ("o5 call");
            program.push_back ("G1 X1");
            program.push_back ("o5 call");
            program.push_back ("O9 sub");
            program.push_back ("O9 endsub");

            const int line = (int) before.size();
            std::vector<std::string> expected;
            if (*c.registered != 0)
                expected.push_back (std::string (c.registered) + ":" + std::to_string (line));
            // O9 sub is the second last line: with one line before the tested one, 7 lines put it
            // at 5.
            expected.push_back ("o9:2:" + std::to_string (program.size() - 2));
            std::sort (expected.begin(), expected.end());

            for (bool blocks : { false, true })
            {
                ScanOutcome o = blocks ? scanAsBlocks (t, program) : scanAsList (t, program);
                std::sort (o.subs.begin(), o.subs.end());
                EXPECT_EQ (o.answer, -1) << c.line << " after " << before.size() << (blocks ? " in blocks" : " in a list");
                EXPECT_EQ (o.message, "") << c.line;
                EXPECT_EQ (o.subs, expected) << c.line << " after " << before.size() << (blocks ? " in blocks" : " in a list");
            }
        }
    }
}
