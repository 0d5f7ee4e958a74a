// The exported functions with the system started in this process: called
// from the message thread and from another thread, the motion lines they
// build, the output commands, program tests, line lists and the texts.
#include "ApiFixture.h"

#include "commands/api/ApiOperations.h"
#include "commands/api/CorvantixApi.h"
#include "settings/SettingsStruct.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace CorvantixTest;

namespace
{
// Marks an argument as not given. The motion functions test for NaN, so 0 remains an ordinary
// position.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

class ApiExports : public ApiTest
{
protected:
    /** Runs call on a thread of its own while this (message) thread serves the loop. */
    template <typename Call>
    auto FromOtherThread (Call call)
    {
        // The result is written before done is set and read only after the join, so the two
        // threads do not touch it at the same time. The call must return a value, and its type
        // needs a default.
        decltype (call()) result {};
        std::atomic<bool> done { false };
        std::thread caller ([&] {
            result = call();
            done = true;
        });
        // Joining straight away would block the message thread on which the marshalled call has to
        // run, and the call would end in its time limit. The loop is served until the caller
        // reports that it is done.
        EXPECT_TRUE (PumpUntil ([&] { return done.load(); }));
        caller.join();
        return result;
    }

    // The text of the last command run. The placeholder keeps a command that did not run apart
    // from one that ran with an empty text.
    std::string LastText()
    {
        const auto e = Executed();
        return e.empty() ? std::string ("<nothing>") : e.back().text;
    }
};

/** The window of the application as the host sees it. */
class WindowFlag : public ApiHost
{
public:
    bool IsWindowVisible() override { return visible; }
    // The expectation checks the marshalling itself: Show is called from another thread in the
    // test, yet must arrive here on the message thread.
    bool SetWindowVisible (bool v) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        visible = v;
        return true;
    }
    bool HasMainWindow() override { return true; }
    std::atomic<bool> visible { true };
};
} // namespace

TEST_F (ApiExports, MarshalledCallsWorkFromTheMessageThreadAndFromAnother)
{
    WindowFlag window;
    MyApi.SetHost (&window);

    EXPECT_EQ (IsCmdEnabled (7), 1);
    EXPECT_EQ (FromOtherThread ([] { return IsCmdEnabled (7); }), 1);
    // 5000 lies beyond the command ids (GetCmdCount gives 1057), so it reports 0 instead of
    // failing.
    EXPECT_EQ (FromOtherThread ([] { return IsCmdEnabled (5000); }), 0);
    EXPECT_EQ (Hide(), 1);
    EXPECT_EQ (IsVisible(), 0);
    EXPECT_EQ (FromOtherThread ([] { return Show(); }), 1);
    EXPECT_EQ (IsVisible(), 1);
    // The result is the number of the first line with an error, here the third. 0 means that no
    // error was found, and -1 below that the file could not be tested.
    EXPECT_EQ (FromOtherThread ([] { return TestCode ("G0 X1\nG0 X2\nG100"); }), 3);
    EXPECT_EQ (TestCode ("G0 X1\n\nG100\nG0 X2"), 2) << "empty lines do not count";
    EXPECT_EQ (TestCode ("G0 X1\nG1 X2 F100"), 0);
    EXPECT_EQ (TestFn ("missing-program.nc"), -1);
    EXPECT_EQ (FromOtherThread ([] { return CmdExecStr (7, "G0 X9"); }), 1);
    EXPECT_EQ (LastText(), "G0 X9");
    EXPECT_EQ (IsInitialized(), 1);
}

TEST_F (ApiExports, AMessageThreadThatDoesNotAnswerEndsTheWaitWithAFailure)
{
    // The call is posted, but this thread never runs the loop for it.
    std::atomic<int> result { -5 };
    std::thread caller ([&] { result = IsCmdEnabled (7); });
    // The join holds the message thread, so the posted call cannot run and the caller returns only
    // when its own wait runs out. The start value -5 shows that the 0 really came from the call.
    caller.join();
    EXPECT_EQ (result.load(), 0);
    // The posted call is still in the queue. It runs now, after its caller has returned, and must
    // not write to anything that belonged to that caller.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the late call finds nobody waiting
}

TEST_F (ApiExports, MotionLines)
{
    struct MoveCase
    {
        std::function<int()> call;
        const char* line;   // null: nothing runs and the result is 0
    };
    // Axes 0 to 8 are the letters X Y Z A B C U V W, so 8 moves W and both 9 and -1 are refused.
    // Without a feed, MoveAxis and Move3 leave out the F word, while Move9 refuses the move. A
    // position that is not given drops its word, and a move with no position left does not run.
    const MoveCase cases[] = {
        { [] { return MoveAxis (0, 500, 10); }, "G53G01X10.000000F500.000000" },
        { [] { return MoveAxis (0, noValue, 10); }, "G53G01X10.000000" },
        { [] { return MoveAxis (8, 100, -2.5); }, "G53G01W-2.500000F100.000000" },
        { [] { return MoveAxis (9, 100, 1); }, nullptr },
        { [] { return MoveAxis (-1, 100, 1); }, nullptr },
        { [] { return MoveAxis (1, 100, noValue); }, nullptr },
        { [] { return Move3 (noValue, 1, noValue, 2); }, "G53G01X1.000000Z2.000000" },
        { [] { return Move3 (250, noValue, noValue, noValue); }, nullptr },
        { [] { return Move9 (noValue, 1, 2, 3, 4, 5, 6, 7, 8, 9); }, nullptr },
        { [] { return Move9 (60, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
          "G53G01X1.000000Y2.000000Z3.000000A4.000000B5.000000C6.000000U7.000000V8.000000W9.000000F60.000000" },
    };
    for (const auto& c : cases)
    {
        // Commands from the case before would otherwise spoil both the count of one and the check
        // that nothing ran.
        ClearExecuted();
        const int result = c.call();
        if (c.line == nullptr)
        {
            EXPECT_EQ (result, 0);
            EXPECT_TRUE (Executed().empty());
            continue;
        }
        EXPECT_EQ (result, 1) << c.line;
        ASSERT_EQ (Executed().size(), 1u) << c.line;
        // The line is not sent to the machine directly: it runs as the text of command 356.
        EXPECT_EQ (Executed()[0].id, 356);
        EXPECT_EQ (Executed()[0].text, c.line);
    }
}

TEST_F (ApiExports, OutputsGoThroughTheirCommands)
{
    // The whole record is copied, because the pulse limits changed below belong to settings shared
    // with other tests.
    const auto saved = *MyGlobals.settingsRecord;
    MyGlobals.settingsRecord->spindleRCHi = 2000;
    MyGlobals.settingsRecord->spindleRCLo = 1000;

    // The 7 is a switch and not a level: any value other than 0 is expected to arrive as 1.0.
    EXPECT_EQ (Output (3, 7), 1);
    // 100 percent is the high limit of 2000 us and 0 percent the low one of 1000 us. In a period
    // of 20000 us, that is 50 Hz, they make duties of 10 and 5 percent.
    EXPECT_EQ (OutputRC (1, 100), 1);
    EXPECT_EQ (OutputRC (2, 0), 1);
    // The frequency comes before the duty in this call, but the command carries the duty in value
    // and the frequency in value2.
    EXPECT_EQ (OutputPWM (4, 1000, 12.5), 1);
    const auto e = Executed();
    ASSERT_EQ (e.size(), 4u);
    EXPECT_EQ (e[0].id, 399);
    EXPECT_EQ (e[0].type, (uint32_t) CommandArgsStruct::typeIndexNumber);
    EXPECT_EQ (e[0].index, 3);
    EXPECT_DOUBLE_EQ (e[0].value, 1.0);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ (e[i].id, 435);
        EXPECT_EQ (e[i].type, (uint32_t) CommandArgsStruct::typeIndexTwoNumbers);
    }
    EXPECT_DOUBLE_EQ (e[1].value, 10.0) << "2000 us of 20000";
    EXPECT_DOUBLE_EQ (e[1].value2, 50.0);
    EXPECT_DOUBLE_EQ (e[2].value, 5.0) << "1000 us of 20000";
    EXPECT_EQ (e[3].index, 4);
    EXPECT_DOUBLE_EQ (e[3].value, 12.5);
    EXPECT_DOUBLE_EQ (e[3].value2, 1000.0);
    *MyGlobals.settingsRecord = saved;

    // Without a jog device, a jog is not done.
    EXPECT_EQ (Jog (1, 1, 0, 0), 0);
    EXPECT_EQ (JogStop(), 0);
    EXPECT_EQ (THC (1, 1), 0);
}

TEST_F (ApiExports, JogRequestsReachTheJogDevice)
{
    struct JogDevice : ApiHost
    {
        // The values are copied, because the array belongs to the caller and need not exist after
        // the call returns.
        bool SetApiJog (int m, const double v[9]) override
        {
            mode = m;
            std::copy (v, v + 9, velocities);
            return true;
        }
        int mode = -1;
        double velocities[9] {};
    } device;
    MyApi.SetHost (&device);
    EXPECT_EQ (Jog9 (2, 1, 2, 3, 4, 5, 6, 7, 8, 9), 1);
    EXPECT_EQ (device.mode, 2);
    EXPECT_DOUBLE_EQ (device.velocities[8], 9.0);
    // Three velocities are given, but the device still receives nine. The fourth was 4 from the
    // call before and must now be 0, or that axis would go on moving.
    EXPECT_EQ (Jog (1, 0.5, -0.5, 0), 1);
    EXPECT_DOUBLE_EQ (device.velocities[1], -0.5);
    EXPECT_DOUBLE_EQ (device.velocities[3], 0.0);
    // A stop reaches the device as an ordinary request with mode 0.
    EXPECT_EQ (JogStop(), 1);
    EXPECT_EQ (device.mode, 0);
}

TEST_F (ApiExports, LineLists)
{
    // A null list is an error for the count but is accepted by LineListFree, which returns
    // nothing.
    EXPECT_EQ (LineListCount (nullptr), -1);
    LineListFree (nullptr);
    void* list = LineListCreate();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (LineListAdd (list, "G0 X1"), 1);
    // Narrow and wide functions work on the same list: the wide text is read back as UTF-8 below,
    // with the accented letter as the two bytes C3 A9.
    EXPECT_EQ (LineListAddW (list, L"(caf\u00e9)"), 1);
    EXPECT_EQ (LineListAdd (list, "G100"), 1);
    EXPECT_EQ (LineListCount (list), 3);
    char* line = LineListGet (list, 1);
    EXPECT_STREQ (line, "(caf\xC3\xA9)");
    // A text returned by LineListGet belongs to the caller and goes back through FreeString; a
    // wide one goes through FreeStringW.
    FreeString (line);
    wchar_t* wide = LineListGetW (list, 1);
    EXPECT_STREQ (wide, L"(caf\u00e9)");
    FreeStringW (wide);
    // Index 7 is past the three lines. The result is an empty text and not null, and it has to be
    // freed like the others.
    line = LineListGet (list, 7);
    EXPECT_STREQ (line, "");
    FreeString (line);
    EXPECT_EQ (TestLineList (list), 3);
    EXPECT_EQ (TestLineList (nullptr), -1);

    EXPECT_EQ (OpenLineList (list), 1);
    ASSERT_EQ (Executed().size(), 1u);
    EXPECT_EQ (Executed()[0].id, 7);
    // Each line gets a line feed, the last one too, and the list reaches command 7 as one text.
    EXPECT_EQ (Executed()[0].text, "G0 X1\n(caf\xC3\xA9)\nG100\n");
    EXPECT_EQ (LineListClear (list), 1);
    EXPECT_EQ (LineListCount (list), 0);
    // An empty list is refused before a command is run, so the program that is loaded stays.
    EXPECT_EQ (OpenLineList (list), 0) << "an empty list loads nothing";
    EXPECT_EQ (LineListAdd (list, "G1 X1 F100"), 1);
    EXPECT_EQ (TestLineList (list), 0);
    EXPECT_EQ (StartLineList (list), 0);
    EXPECT_EQ (LineListLoadFromFile (list, "no-such-file.nc"), 0);

    // With the system marked as not started, each function gives its own failure value.
    // TestLineList returns 0, the value it also gives for a list without errors, so IsInitialized
    // has to be asked to tell the two apart.
    MyGlobals.initialised.store (false);
    EXPECT_EQ (TestLineList (list), 0);
    EXPECT_EQ (LineListCount (list), -1);
    EXPECT_EQ (LineListCreate(), nullptr);
    LineListFree (list);
}

TEST_F (ApiExports, TextsAndIdentity)
{
    const char* first = GetVersionString();
    EXPECT_STREQ (first, "Corvantix Vexo 21.11.15");
    // The pointers are compared, not the texts: the version text is static and must not be freed.
    // Command names are the opposite case, a new copy for each call, so a and b differ and both
    // are freed.
    EXPECT_EQ (GetVersionString(), first) << "the same static text";
    EXPECT_STREQ (GetVersionStringW(), L"Corvantix Vexo 21.11.15");
    char* a = GetCmdName (350);
    char* b = GetCmdName (350);
    EXPECT_NE (a, b);
    EXPECT_STREQ (a, "Machine.Start");
    FreeString (a);
    FreeString (b);
    // An unknown command gives null, whereas LineListGet gives an empty text for an unknown line.
    EXPECT_EQ (GetCmdName (5000), nullptr);
    wchar_t* path = GetCmdDisplayNameWithPathW (399);
    EXPECT_STREQ (path, L"Machine/Output");
    FreeStringW (path);
    EXPECT_EQ (GetCmdCount(), 1057);
    EXPECT_EQ (GetCmdId ("Machine.Start"), 350);
    EXPECT_EQ (SetParam ("apiValue", 3.5), 1);
    EXPECT_DOUBLE_EQ (GetParam ("apiValue"), 3.5);
    EXPECT_DOUBLE_EQ (Evaluate ("2+3"), 5.0);
    // An empty expression has no value, and NaN keeps that apart from a result of 0.
    EXPECT_TRUE (std::isnan (Evaluate ("")));
    EXPECT_EQ (Start(), 0) << "no program is loaded";
    EXPECT_TRUE (Executed().empty());
    EXPECT_EQ (Print ("a\nb"), 1);

    const auto savedTime = MyGlobals.startTime;
    MyGlobals.startTime = juce::Time (2026, 11, 15, 20, 7, 9);
    // juce::Time counts months from 0, so 11 is December: 2026-12-15 20:07:09 is written as the
    // digits 20261215200709.
    EXPECT_EQ (GetDateTime(), 20261215200709ull);
    MyGlobals.startTime = savedTime;
}

TEST_F (ApiExports, ValuesBeforeStartUp)
{
    // Clearing the flag puts the exports in the state before start-up. Their failure values differ
    // by function: NaN for parameters and positions, 0 for evaluation and commands, -1 for line
    // numbers and file tests, null for texts. The version number needs no start-up.
    MyGlobals.initialised.store (false);
    EXPECT_TRUE (std::isnan (API_GetParam ("feed")));
    EXPECT_DOUBLE_EQ (API_Evaluate ("1+1"), 0.0);
    EXPECT_EQ (API_TestFn ("x.nc"), -1);
    EXPECT_EQ (API_GetLineNum(), -1);
    EXPECT_EQ (API_GetVer(), 20211115);
    EXPECT_TRUE (std::isnan (API_InfoWorkPosition (0)));
    // The start value -1 shows that a failing call leaves the caller's variable alone; the two
    // other pointers may be null.
    double x = -1;
    EXPECT_EQ (API_InfoWorkPosition3 (&x, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ (x, -1.0);
    EXPECT_EQ (API_GetVersionString(), nullptr);
    EXPECT_EQ (API_CmdExec (7), 0);
    EXPECT_EQ (MoveAxis (0, 100, 1), 0);
    EXPECT_EQ (Msg ("not shown"), 0);
    EXPECT_TRUE (Executed().empty());
}

TEST_F (ApiExports, CommandTextsSplitIntoArguments)
{
    struct CmdCase
    {
        const char* text;
        int result;
        uint32_t type;
        int index;
        double value;
        const char* argText;
    };
    // The first bar ends the command name. One argument is a number if it reads as one and
    // otherwise a text; two are an index and a value, so "x|2.5" is refused, and so are three.
    // Quotes keep a bar inside the text and stay part of it.
    const CmdCase cases[] = {
        { "File.Open_Code|12.5", 1, CommandArgsStruct::typeNumber, 0, 12.5, "" },
        { "File.Open_Code|abc", 1, CommandArgsStruct::typeText, 0, 0.0, "abc" },
        { "File.Open_Code|'a|b'", 1, CommandArgsStruct::typeText, 0, 0.0, "'a|b'" },
        { "File.Open_Code|1|2.5", 1, CommandArgsStruct::typeIndexNumber, 1, 2.5, "" },
        { "File.Open_Code|x|2.5", 0, 0, 0, 0.0, "" },
        { "File.Open_Code|1|2|3", 0, 0, 0, 0.0, "" },
        { "No.SuchCommand|1", 0, 0, 0, 0.0, "" },
        { "", 0, 0, 0, 0.0, "" },
    };
    for (const auto& c : cases)
    {
        ClearExecuted();
        EXPECT_EQ (INT_Cmd (c.text), c.result) << c.text;
        const auto e = Executed();
        if (c.result == 0)
        {
            // A refused text must run no command at all, not one with its arguments left out.
            EXPECT_TRUE (e.empty()) << c.text;
            continue;
        }
        ASSERT_EQ (e.size(), 1u) << c.text;
        EXPECT_EQ (e[0].type, c.type) << c.text;
        EXPECT_EQ (e[0].index, c.index) << c.text;
        EXPECT_DOUBLE_EQ (e[0].value, c.value) << c.text;
        EXPECT_EQ (e[0].text, c.argText) << c.text;
    }
}

#include "core/TextEncoding.h"
#include "support/MalformedUtf8.h"
#include "support/TempFolder.h"

TEST_F (ApiExports, MalformedTextsFromTheCallerAreCheckedWhereTheyBecomeText)
{
    for (const auto& c : MalformedUtf8::Cases())
    {
        SCOPED_TRACE (c.what);
        // Heap copies exactly as long as the text, so that a read past the end shows.
        std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        // The terminator is the last byte of the allocation. A reader that trusts the length
        // announced by a cut-off lead byte would step over it and past the end.
        exact.push_back (0);
        EXPECT_EQ (GetCmdId (exact.data()), 0);
        EXPECT_EQ (GetCmdIdFromMdi (exact.data()), 0);
        EXPECT_EQ (OpenFn (exact.data()), 0) << "no such file";
        void* list = LineListCreate();
        EXPECT_EQ (LineListLoadFromFile (list, exact.data()), 0);
        LineListFree (list);
    }
    // Wide words that are no Unicode characters.
    const std::uint32_t words[][4] = { { 0xD800, 'a', 0, 0 }, { 'a', 0xDFFF, 0, 0 }, { 0x110000, 0, 0, 0 },
                                       { 0x7FFFFFFF, 'b', 0, 0 }, { 0x80000000u, 0, 0, 0 }, { 0xFFFFFFFFu, 'c', 0, 0 } };
    // Surrogates (0xD800, 0xDFFF) and values above 0x10FFFF are not characters. The zeros at the
    // end of each row are copied too and terminate the text.
    for (const auto& w : words)
    {
        std::vector<wchar_t> wide;
        for (const auto v : w)
            wide.push_back (static_cast<wchar_t> (v));
        EXPECT_EQ (GetCmdIdW (wide.data()), 0);
        EXPECT_EQ (OpenFnW (wide.data()), 0);
        void* list = LineListCreate();
        EXPECT_EQ (LineListLoadFromFileW (list, wide.data()), 0);
        LineListFree (list);
        // The text is accepted, not refused: the bad words are replaced before the command
        // receives it.
        EXPECT_EQ (StartCodeW (wide.data()), 1);
        const auto text = LastText();
        EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (text.data(), text.size())) << "the command gets Unicode only";
        // Checking for well-formed text alone would also pass if the bad words were silently
        // dropped, so the replacement character must be there.
        EXPECT_NE (text.find (MalformedUtf8::replacement), std::string::npos);
    }

    // A well-formed name opens the file it names, as it always did.
    CorvantixTest::TempFolder scratch;
    // File ("x") serves only to reach the folder. The sibling's name has a two-byte and a
    // three-byte character, so a conversion that loses either would not find the file.
    const auto file = scratch.File ("x").getSiblingFile (juce::CharPointer_UTF8 ("caf\xC3\xA9 \xE2\x82\xAC.nc"));
    ASSERT_TRUE (file.replaceWithText ("G0 X1\n"));
    ClearExecuted();
    EXPECT_EQ (OpenFn (file.getFullPathName().toRawUTF8()), 1);
    EXPECT_EQ (LastText(), file.getFullPathName().toStdString());
    EXPECT_EQ (OpenFnW (file.getFullPathName().toWideCharPointer()), 1);
    EXPECT_EQ (LastText(), file.getFullPathName().toStdString());
}
