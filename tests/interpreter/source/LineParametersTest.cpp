/*
 * Feeds short NC programs to the line parser and checks the parameter values, the parsed block and
 * the error text they leave. A whole-program run gives -1 when it reaches the end and 1 on an
 * error, while a single line or one ParseLine call gives 0 for a line that was taken. Each test
 * has one parser of its own for all its programs. Options, the requested range and global
 * parameters carry over from one program to the next, so a test that changes them must put them
 * back before later cases that would notice; numbered locals start afresh with each run.
 */
#include "ParserFixture.h"

#include <gtest/gtest.h>

using Interpreter::LineParseCls;
using ParserTest::Parser;

TEST (ParserParameters, StoresUnsetValuesAndImmediateWrites)
{
    Parser p;

    // #0..#999 are locals of the frame, #1000 and up global; #<123> global, #<99> local.
    ASSERT_EQ (p.run ({ "#999 = 1", "#1000 = 2", "#<999> = 3", "#<99> = 4", "#<_g> = 5", "#<Depth> = 6" }), -1);
    EXPECT_TRUE (std::isnan (p.global ("999")) || p.global ("999") == 3); // "999" is the global #<999>
    EXPECT_EQ (p.global ("999"), 3);
    EXPECT_EQ (p.global ("1000"), 2);
    EXPECT_TRUE (std::isnan (p.global ("99")));
    EXPECT_EQ (p.global ("_g"), 5);
    EXPECT_TRUE (std::isnan (p.global ("depth")));
    EXPECT_EQ (p.locals().GetValue ("999", true, true, -1), 1);
    EXPECT_EQ (p.locals().GetValue ("99", true, true, -1), 4);
    // A named parameter without a leading underscore lives in the local frame, so "Depth" is found
    // here and reads NaN in the global store, while "_g" went to the global one. The key differs
    // in case from the name written in the program and still finds the value.
    EXPECT_EQ (p.locals().GetValue ("DEPTH", true, true, -1), 6);

    // Unset numbered reads 0, unset named reads NaN; names ignore case.
    ASSERT_EQ (p.run ({ "#<Depth> = 2", "#1 = [#5 + #<DEPTH>]", "#2 = DEF[#<unset>, 7]", "#3 = EXISTS[#<unset>]" }), -1);
    // #5 was never set and counts as 0, so the sum is 0 + 2. DEF falls back to its second
    // argument, 7, because the unset named value is NaN, and EXISTS answers 0 for the same reason.
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 2);
    EXPECT_EQ (p.parser.GetNumberedParameter (2), 7);
    EXPECT_EQ (p.parser.GetNumberedParameter (3), 0);

    // A later item of the same line sees the new value, an earlier one the old.
    ASSERT_EQ (p.run ({ "#1 = 5 #2 = [#1 + 1]" }), -1);
    EXPECT_EQ (p.parser.GetNumberedParameter (2), 6);
    p.start ({ "#1 = 2", "G1 X#1 #1 = 3 Y#1" });
    ASSERT_EQ (p.parser.ParseLine(), 0);
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_EQ (p.block().Value (LineParseCls::wX), 2);
    EXPECT_EQ (p.block().Value (LineParseCls::wY), 3);

    // Indirection and computed numbers.
    ASSERT_EQ (p.run ({ "#1 = 3", "#3 = 7", "#4 = ##1", "#2 = 9", "#5 = #[1 + 1]", "#6 = #ROUND[2.6]" }), -1);
    // With #1 = 3, ##1 is read from the inside out: #1 gives 3, then #3 gives 7. #[1 + 1] is #2,
    // which holds 9, and ROUND[2.6] is 3, so #6 gets the 7 of #3.
    EXPECT_EQ (p.parser.GetNumberedParameter (4), 7);
    EXPECT_EQ (p.parser.GetNumberedParameter (5), 9);
    EXPECT_EQ (p.parser.GetNumberedParameter (6), 7);

    // NaN makes a named parameter unset again; numbered NaN reads back 0.
    ASSERT_EQ (p.run ({ "#<x> = 1", "#<x> = NAN[]", "#1 = EXISTS[#<x>]", "#2 = NAN[]" }), -1);
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 0);
    EXPECT_EQ (p.parser.GetNumberedParameter (2), 0);
    // Stays off for the rest of this test; the byte writers below yield finite numbers and are not
    // touched by it.
    p.parser.GetOptions().AllowNonFinite = false;
    EXPECT_EQ (p.run ({ "#2 = NAN[]" }, true), 1);
    EXPECT_EQ (p.message(), "Invalid number 'NAN'");

    // Byte writers pick the store by number.
    ASSERT_EQ (p.run ({ "#9 = FROMU16[100, 258]", "#8 = FROMU32[1000, 258]", "#7 = FROMS16[200, -2]" }), -1);
    // 258 is 1 * 256 + 2, and the high byte goes to the lower number: 1 to #100, 2 to #101. The
    // 32-bit form spreads the same value over #1000 to #1003, so its last two bytes stand in #1002
    // and #1003, which are global. The call itself returns the value it was given.
    EXPECT_EQ (p.parser.GetNumberedParameter (100), 1);
    EXPECT_EQ (p.parser.GetNumberedParameter (101), 2);
    EXPECT_EQ (p.parser.GetNumberedParameter (9), 258);
    EXPECT_EQ (p.global ("1002"), 1);
    EXPECT_EQ (p.global ("1003"), 2);
    EXPECT_EQ (p.parser.GetNumberedParameter (201), 0);
    EXPECT_EQ (p.parser.GetNumberedParameter (7), -2);
}

TEST (ParserParameters, NamesIndexesFormatsAndErrors)
{
    Parser p;
    ParserTest::IndexRecorder recorder;
    p.state.parameters.Register ("_a", 12345, 0);
    p.state.parameters.SetLookup (&recorder, &recorder);
    ASSERT_EQ (p.run ({ "#<_a|2,3> = 4" }), -1);
    EXPECT_EQ (recorder.lastIndex, 2);
    // Later cases need the state's own lookup again. The recorder is also declared after p and so
    // destroyed before it, which would leave the parameters pointing at a dead object.
    p.state.parameters.SetLookup (&p.state, &p.state);

    ASSERT_EQ (p.run ({ "#1 = 2", "#<tool#1> = 5", "#<n> = 2", "#<_x#<n,0>> = 6" }), -1);
    // A number put into a name is written with three decimals unless a format follows it: #1 = 2
    // turns "tool#1" into "tool2.000", while "#<n,0>" gives plain "2" and the name "_x2".
    EXPECT_EQ (p.locals().GetValue ("tool2.000", true, true, -1), 5);
    EXPECT_EQ (p.global ("_x2"), 6);

    p.state.parameters.Register ("_locked", 999999, 0); // an id nothing serves: writes are refused

    struct ErrorCase
    {
        std::string line;
        const char* message;
    };
    // The index must stand before the format, so "|2,3" above is accepted and ",3|2" is not. An
    // unset named value fails by its place: as an index it is an invalid number, inside a name it
    // is a parameter that does not exist. The last case must pass: 495 letters and the five
    // characters of a three-decimal #1 make a name of 500 characters. Its empty message also shows
    // that the error of the case before is cleared.
    const std::vector<ErrorCase> errors = {
        { "#-1 = 2", "Parameter is out of range '#-1'" },
        { "#1 2", "Equal sign missing '#1'" },
        { "#<a> 2", "Equal sign missing 'a'" },
        { "#<> = 1", "Invalid parameter name" },
        { "#<a = 1", "Unclosed parameter 'a = 1'" },
        { "#<a,3|2> = 1", "Unclosed parameter 'a'" },
        { "#<a|2 x> = 1", "Invalid parameter name" },
        { "#<a|#<unset>> = 1", "Invalid number " },
        { "#<tool#<unset>> = 1", "Parameter does not exist 'unset'" },
        { "#<_locked> = 1", "Parameter is read only '_locked'" },
        { "G1 X#-1", "Parameter is out of range '#-1'" },
        { "G1 X#<>", "Invalid parameter name" },
        { "#<" + std::string (495, 'n') + "#1>=1", "" },
    };

    for (const auto& e : errors)
    {
        SCOPED_TRACE (e.line);
        const int r = p.line (e.line);
        EXPECT_EQ (p.message(), e.message);
        EXPECT_EQ (r, e.message[0] == 0 ? 0 : 1);
    }

    // A name made longer than the buffer by a nested value is refused, not overrun.
    const std::string longName = "#<" + std::string (300, 'n') + "#<big>" + std::string (150, 'm') + "> = 1";
    p.state.parameters.SetValue ("big", true, true, 1e300, -1, 0, 0, 0);
    EXPECT_EQ (p.line ("#<_big> = 1e0"), 1); // no exponent: the rest is not a value
    // "big" has no underscore, so the program must set it itself to have it in the local frame.
    // The line with the long name is short enough to be read; only the value breaks the limit, as
    // 1e300 written out has 301 digits between the 300 and 150 letters.
    p.start ({ "#<big> = [10 ** 300]", longName });
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_EQ (p.parser.ParseLine(), 1);
    // rfind with position 0 tests for a prefix; the rest of the message carries the long name and
    // is not compared.
    EXPECT_EQ (p.message().rfind ("Unclosed parameter '", 0), 0u);
}

TEST (ParserComments, TextsSubstitutionsAndOptionalLines)
{
    Parser p;
    struct CommentCase
    {
        std::vector<std::string> program;
        std::vector<std::string> comments;
        std::vector<std::string> lineComments;
        bool blockDelete = false;
        const char* message = "";
    };

    // Text in parentheses and DPRNT output land in Comments, the rest of a line behind a semicolon
    // or slash in LineComments. DPRNT becomes a "print," comment with each '*' turned into a
    // blank. In "#1[42]" the second digit sets the decimals, so 1.23456 gives 1.23; trailing zeros
    // are dropped, so 1.5 with format 2 stays "1.5". The comment behind THEN is expected even when
    // the condition is 0.
    const std::vector<CommentCase> cases = {
        { { "(a(b)c)" }, { "a(b)c" }, {} },
        { { "(a[b]c)" }, { "a[b]c" }, {} },
        { { "DPRNT[a(b]" }, { "print,a(b" }, {} },
        { { "(abc" }, {}, {}, false, "Unclosed comment" },
        { { "()" }, {}, {} },
        { { ";" }, {}, {} },
        { { ";  " }, {}, { "  " } },
        { { ";/text" }, {}, { "text" } },
        { { "//text" }, {}, { "text" } },
        { { "/text" }, {}, { "text" } },
        { { "G0 X1 / Y2" }, {}, { " Y2" } },
        { { "#1 = 2.5", "(x=#1)" }, { "x=2.5" }, {} },
        { { "#1 = 3", "(x=#1)" }, { "x=3" }, {} },
        { { "#<a> = 255", "(x=#<a,X>)" }, { "x=FF" }, {} },
        { { "(x=#<nope>)" }, { "x=######" }, {} },
        { { "#1 = 1.23456", "(v=#1[42])" }, { "v=1.23" }, {} },
        { { "#<depth> = 1.5", "(msg,Depth #<depth,2> mm)" }, { "msg,Depth 1.5 mm" }, {} },
        { { "#1 = 2.125", "DPRNT[X*#1[53]]" }, { "print,X 2.125" }, {} },
        { { "DPRNT[A*B]" }, { "print,A B" }, {} },
        { { "IF [0] THEN (print,hi)" }, { "print,hi" }, {} },
        { { "IF [1] THEN G1 X1 (yes)" }, { "yes" }, {} },
        { { "(" + std::string (300, 'a') + "#<_big>)" }, {}, {}, false, "Comment too long" },
    };

    // The underscore puts the value in the global store, where it outlasts the start of each case
    // until the last one needs it. There 300 letters and 301 digits overrun the comment.
    p.state.parameters.SetValue ("_big", true, true, 1e300, -1, 0, 0, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program.back());
        p.parser.GetOptions().BlockDeleteEnabled = c.blockDelete;
        p.start (c.program);
        int r = 0;
        // Stops at the first failing line so that its message is the one compared. On success the
        // block holds the last line only, which is why the expected comments are those of the
        // final line.
        for (size_t i = 0; i < c.program.size() && r == 0; ++i)
            r = p.parser.ParseLine();
        EXPECT_EQ (p.message(), c.message);
        if (c.message[0] != 0)
            continue;
        EXPECT_EQ (ParserTest::Items (p.block().Comments), c.comments);
        EXPECT_EQ (ParserTest::Items (p.block().LineComments), c.lineComments);
    }

    // With the option on, the leading slash is passed over and the words behind it take effect.
    // With it off, as in the cases above, everything behind the slash is a line comment.
    p.parser.GetOptions().BlockDeleteEnabled = true;
    ASSERT_EQ (p.line ("/G1 X5"), 0);
    EXPECT_EQ (p.block().Value (LineParseCls::wX), 5);
    EXPECT_TRUE (p.block().LineComments.GetCount() == 0);
}

TEST (ParserComments, AHashThatBeginsNoReferenceIsTextInAPlainComment)
{
    // CAM programs write "#" in remarks for the operator; such a remark must
    // never stop the program. Comment commands read their argument and keep
    // failing on a broken reference.
    Parser p;
    struct HashCase
    {
        std::vector<std::string> program;
        std::vector<std::string> comments;
        const char* message = "";
    };

    // A function may follow '#', as in #ROUND[2.6], so a comment command reads "# OF" as a call of
    // OF and fails. A tab in front of a command word still leaves it a command, unlike a blank.
    // The argument is read even behind IF [0], so a false condition does not spare a broken
    // reference.
    const std::vector<HashCase> cases = {
        { { "(# OF PASSES: 3)" }, { "# OF PASSES: 3" } },
        { { "(TOOL #T1 6MM)" }, { "TOOL #T1 6MM" } },
        { { "(#)" }, { "#" } },
        { { "(A # B)" }, { "A # B" } },
        { { "(##)" }, { "##" } },
        { { "(a #<b c)" }, { "a #<b c" } },                 // the name runs to the end of the line
        { { "(angle #-1 deg)" }, { "angle #-1 deg" } },
        { { "(#[1 + ] x)" }, { "#[1 + ] x" } },
        { { "(see (#T2) here)" }, { "see (#T2) here" } },
        { { "G1 X1 F100 (STEP # 2) (#END)" }, { "STEP 0", "#END" } },  // # 2 is the reference #2
        { { "#1 = 4", "(#1 of # passes)" }, { "4 of # passes" } },
        { { "#<x> = 2", "(#<x>)" }, { "2" } },
        { { "#1 = 7", "(#1)" }, { "7" } },
        { { "(#<nope>)" }, { "######" } },
        { { "( msg,# OF)" }, { " msg,# OF" } },             // a blank in front: no command
        { { "(clear #)" }, { "clear #" } },                 // "clear" only as the whole comment
        { { "(status #)" }, { "status #" } },
        { { "O100 sub (# OF PASSES)", "O100 endsub", "(#T1)" }, { "#T1" } },
        { { "IF [0] THEN (# OF)" }, { "# OF" } },
        // Comment commands keep their rule.
        { { "(print,# OF PASSES)" }, {}, "Unknown function 'OF'" },
        { { "(MSG,TOOL #T1)" }, {}, "Invalid string" },
        { { "(log,#)" }, {}, "Invalid number " },
        { { "(status,#-1)" }, {}, "Parameter is out of range '#-1'" },
        { { "(\tdlg,#<a)" }, {}, "Unclosed parameter 'a)'" },
        { { "(points #X)" }, {}, "Invalid string" },   // any "point..." is the probe command
        { { "DPRNT[# OF]" }, {}, "Invalid string" },
        { { "IF [0] THEN (print,# OF)" }, {}, "Invalid string" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program.back());
        p.start (c.program);
        int r = 0;
        for (size_t i = 0; i < c.program.size() && r == 0; ++i)
            r = p.parser.ParseLine();
        EXPECT_EQ (p.message(), c.message);
        EXPECT_EQ (r, c.message[0] == 0 ? 0 : 1);
        if (c.message[0] != 0)
            continue;
        EXPECT_EQ (ParserTest::Items (p.block().Comments), c.comments);
    }
}

TEST (ParserComments, ScriptsLookupsAndLabels)
{
    Parser p;
    ASSERT_EQ (p.line ("!print(1)"), 0);
    EXPECT_TRUE (p.block().ScriptComplete);
    EXPECT_EQ (ParserTest::Items (p.block().ScriptLines), std::vector<std::string> { "print(1)" });
    EXPECT_EQ (p.line ("G0 !x"), 1);
    EXPECT_EQ (p.message(), "! should be first character in script line");
    EXPECT_EQ (p.line ("!}"), 1);
    EXPECT_EQ (p.message(), "Unexpected character '}'");

    p.start ({ "!{", "a = 1", "  b = 2", "!}", "G0 X1" });
    // The four calls take the opening mark, two script lines and the closing mark. Only the two
    // lines between are kept, without their leading blanks, and the next ordinary line empties the
    // list again.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_TRUE (p.block().ScriptComplete);
    EXPECT_EQ (ParserTest::Items (p.block().ScriptLines), (std::vector<std::string> { "a = 1", "b = 2" }));
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_TRUE (p.block().ScriptLines.GetCount() == 0);

    // Lookups replace the line only while a machine run is live.
    p.state.namedTexts["macro1"] = "G0 X1";
    p.state.namedTexts["self"] = "$<self>";
    ASSERT_EQ (p.line ("$<macro1>", true), 0);
    EXPECT_EQ (p.block().Value (LineParseCls::wX), 1);
    EXPECT_EQ (p.line ("$<nope>", true), 1);
    EXPECT_EQ (p.message(), "Invalid string");
    // Outside a live run the whole line is passed over without an error, so the Y behind the
    // lookup is not set either.
    ASSERT_EQ (p.line ("$<macro1> G1 Y2", false), 0);
    EXPECT_FALSE (p.block().Has (LineParseCls::wY));
    EXPECT_EQ (p.line ("$<self>", true), 1); // a text that names itself ends, not loops
    EXPECT_EQ (p.message(), "Too many text lookups in one line");

    // Labels and GOTO.
    ASSERT_EQ (p.run ({ "#1 = 0", "N10 #1 = [#1 + 1]", "IF [#1 LT 3] GOTO 10", "G0 X#1" }), -1);
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 3);
    // #1 is 1 and 2 at the first two tests and jumps back; at 3 the condition fails, which makes
    // two jumps.
    EXPECT_EQ (p.parser.GetProgress().GetGotoCount(), 2);

    ASSERT_EQ (p.run ({ "GOTO 2.5", "#1 = 1", "N3 #2 = 2" }), -1);
    // The target 2.5 lands on N3. The run before left 3 in #1, so reading 0 here also relies on
    // the locals being cleared.
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 0); // skipped
    EXPECT_EQ (p.parser.GetNumberedParameter (2), 2);

    p.parser.GetOptions().LoopLimit = 3;
    ASSERT_EQ (p.run ({ "N1 #1 = [#1 + 1]", "GOTO 1" }), -1);
    // The first pass through N1 needs no jump and three jumps are allowed, so the line runs four
    // times. The next GOTO is cut off, which ends the program with -1 and not with an error; the
    // cutoff counter is what shows it.
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 4);
    EXPECT_EQ (p.parser.GetProgress().GetLimitCutoffs(), 1);
    p.parser.GetOptions().LoopLimit = 0;

    EXPECT_EQ (p.run ({ "N5", "N5", "GOTO 5" }), 1);
    EXPECT_EQ (p.message(), "Multiple 'N' words");
    EXPECT_EQ (p.run ({ "N5", "N5", "G0 X1" }), -1); // duplicates are fine until a GOTO runs
    // The target N7 is unique, yet the run fails: once a GOTO runs, a repeated label anywhere in
    // the program counts.
    EXPECT_EQ (p.run ({ "GOTO 7", "N5", "N7", "N5" }), 1);
    EXPECT_EQ (p.message(), "Multiple 'N' words");
    EXPECT_EQ (p.run ({ "GOTO 5 G1" }), 1);
    EXPECT_EQ (p.message(), "Only comment allowed");
    EXPECT_EQ (p.run ({ "GOTO 5 [1 +" }), 1);
    EXPECT_EQ (p.message(), "Unclosed expression '[1 +'");
}

TEST (ParserRun, ProgramMarksPassesAndLongLines)
{
    Parser p;
    p.start ({ "#!/usr/bin/env corvantix", "%", "G0 X1", "%", "G0 X2" });
    int r = 0, blocks = 0;
    while ((r = p.parser.ParseLine()) == 0)
        ++blocks;
    EXPECT_EQ (r, -1);
    EXPECT_EQ (p.parser.GetProgress().GetFirstLineText(), "#!/usr/bin/env corvantix");
    EXPECT_EQ (p.parser.GetProgress().GetLinesExecuted(), 4); // the second '%' ends the program

    p.parser.SetRequestedRange (3, 0, 0);
    EXPECT_EQ (p.run ({ "#1 = [#1 + 1]", "M30" }, true), -1);
    EXPECT_EQ (p.parser.GetProgress().GetPass(), 3);
    // Counts one step per pass, so numbered locals are kept between the passes of a run, though
    // not between runs.
    EXPECT_EQ (p.parser.GetNumberedParameter (1), 3);
    p.parser.SetRequestedRange (1, 0, 0);

    // A line the parser cannot hold is an error that names it, never the end of the program.
    p.start ({ "G0 X1", std::string (600, ' ') + "G1 X2", "G0 X3" });
    ASSERT_EQ (p.parser.ParseLine(), 0);
    EXPECT_EQ (p.parser.ParseLine(), 1);
    EXPECT_EQ (p.message(), "line too long");
    int line = -1;
    p.errors.GetErrorLine (line);
    EXPECT_EQ (line, 1);

    // A sub definition met by the normal flow is passed over up to its endsub.
    EXPECT_EQ (p.line ("O100 sub"), 0);
    EXPECT_EQ (p.parser.GetSkipTarget(), "o100");
    p.parser.GetOptions().LineLimit = 2;
    // Reaching the line limit gives -1 just like a normal end; GetStoppedAtLine tells the two
    // apart.
    EXPECT_EQ (p.run ({ "G0 X1", "G0 X2", "G0 X3", "G0 X4" }), -1);
    EXPECT_EQ (p.parser.GetProgress().GetStoppedAtLine(), 3);
}

TEST (ParserParameters, ParameterNumbersAsWrittenReadAndWrite)
{
    // Plain digits are read by a shorter way than any other number; both must
    // agree on the number, on where the reading stops and on what is refused.
    Parser p;
    // Each value is ten times its number, so a read from the wrong parameter shows at once. The
    // line goes in front of every case because a run clears the locals.
    const std::string values = "#7 = 70 #12 = 120 #123 = 1230 #999 = 9990 #1000 = 10000";

    struct ReadCase
    {
        const char* reference;
        double value;
        const char* message = ""; ///< non-empty: the line fails with it
    };
    // Nine and ten digits are both tried, with leading zeros and without, as are numbers too large
    // for a 32-bit int, which read 0 without an error. A number within 0.00001 of an integer
    // counts as that integer, so 6.99999 is #7, but 7.5 is refused. In "[#7*#12]" the reading must
    // stop at the operator: 70 * 120 = 8400.
    const std::vector<ReadCase> reads = {
        { "#7", 70 }, { "#007", 70 }, { "# 7", 70 }, { "#12", 120 }, { "#123", 1230 }, { "#999", 9990 },
        { "#1000", 10000 }, { "#000000007", 70 }, { "#0000000007", 70 }, { "#123456789", 0 }, { "#1234567890", 0 },
        { "#99999999999", 0 }, { "#7.0", 70 }, { "#7.", 70 }, { "#7.5", 0, "Invalid number " }, { "#7.00001", 70 }, { "#6.99999", 70 },
        { "#+7", 70 }, { "#-7", 0, "Parameter is out of range '#-7'" }, { "#[7]", 70 }, { "#[3 + 4]", 70 },
        { "[#7+1]", 71 }, { "[#7*#12]", 8400 }, { "[#12/#7]", 120.0 / 70.0 }, { "[#7]", 70 }, { "#", 0, "Unexpected end of line" },
        { "#x", 0, "Unknown function 'x'" },
    };
    for (const auto& c : reads)
    {
        SCOPED_TRACE (c.reference);
        const int r = p.run ({ values, std::string ("#<_r> = ") + c.reference });
        EXPECT_EQ (p.message(), c.message);
        EXPECT_EQ (r, c.message[0] == 0 ? -1 : 1);
        if (r == -1)
            EXPECT_EQ (p.global ("_r"), c.value);
    }

    struct WriteCase
    {
        const char* line;
        int number;         ///< the parameter that reads 5 afterwards
        const char* message = "";
    };
    // A number of 0 goes with a failing line and is not read. #1001 is written to the global
    // store, and the numbered read below finds it there.
    const std::vector<WriteCase> writes = {
        { "#8 = 5", 8 }, { "#0009 = 5", 9 }, { "# 10 = 5", 10 }, { "#11.0 = 5", 11 }, { "#13=5", 13 },
        { "#14.5 = 5", 0, "Invalid number " }, { "#15 5", 0, "Equal sign missing '#15'" },
        { "#1001 = 5", 1001 }, { "#[2 * 8] = 5", 16 },
    };
    for (const auto& c : writes)
    {
        SCOPED_TRACE (c.line);
        const int r = p.run ({ c.line });
        EXPECT_EQ (p.message(), c.message);
        EXPECT_EQ (r, c.message[0] == 0 ? -1 : 1);
        if (r == -1)
            EXPECT_EQ (p.parser.GetNumberedParameter (c.number), 5);
    }
}
