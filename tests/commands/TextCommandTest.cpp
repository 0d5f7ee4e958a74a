// The text-command processor: every reply form, good and bad arguments,
// rejected texts, the values of a system that has not started, and the log
// line of the verbs that move the machine or change its safety state.
#include "ApiFixture.h"

#include "commands/api/ApiOperations.h"
#include "commands/remote/TextCommandTable.h"
#include "motion/MotionControlBlock.h"

#include <future>
#include <set>
#include <thread>

using namespace CorvantixTest;

namespace
{
// Gives each test a command object whose client replies are collected in a string, and takes that
// string apart again at the terminators.
class TextCommand : public ApiTest
{
protected:
    TextCommand() { commands->GetPipeReader().SetReplyCapture (&replies); }
    // The capture is removed in the destructor's body, which runs before the members are
    // destroyed, so the reader is not left with a pointer to a dead string.
    ~TextCommand() override { commands->GetPipeReader().SetReplyCapture (nullptr); }

    /** The replies of one text, each without its terminator, and the result. */
    std::vector<std::string> Process (const juce::String& text, int* result = nullptr)
    {
        replies.clear();
        // The second argument chooses the way of the reply: true sends it to the client side,
        // which is captured here, false treats the text as coming from the command line and prints
        // it.
        const int r = commands->ProcessTextCommand (text, true);
        if (result != nullptr)
            *result = r;
        std::vector<std::string> pieces;
        size_t start = 0;
        // Each reply ends with a zero character, so "1\0" gives one piece, "1". Text after the
        // last terminator would be dropped, which means a reply without one counts as none.
        for (size_t end; (end = replies.find ('\0', start)) != std::string::npos; start = end + 1)
            pieces.push_back (replies.substr (start, end - start));
        return pieces;
    }

    // For texts that must give exactly one reply. With any other number it returns a text such as
    // "<0 replies>", so the comparison fails with a readable message.
    std::string Reply (const juce::String& text)
    {
        const auto r = Process (text);
        return r.size() == 1 ? r[0] : "<" + std::to_string (r.size()) + " replies>";
    }

    std::string replies;
};

struct Case
{
    const char* text;
    const char* reply;
};

// Takes the reply function as an argument because Reply() is protected: the lambda made inside a
// test may call it, this free function may not.
void ExpectReplies (TextCommand& t, std::function<std::string (const juce::String&)> reply,
                    std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (reply (juce::String::fromUTF8 (c.text)), c.reply) << c.text;
}
} // namespace

TEST_F (TextCommand, RepliesOfTheStartedSystem)
{
    const auto reply = [this] (const juce::String& t) { return Reply (t); };
    // Verbs are case-sensitive and some accept trailing characters, as getcmdcountanything does,
    // while "version " with a blank is unknown. Failures have different forms: param answers NAN,
    // evaluate 0.000000, and name queries <empty>. The test verbs count the other way round: 0 is
    // good code, 1 an error. The param lines build on each other, since "param feed" reads the
    // 12.5 set just before.
    ExpectReplies (*this, reply, {
        { "version", "Corvantix Vexo 21.11.15" },
        { "getcmdcount", "1057" },
        { "getcmdcountanything", "1057" },
        { "getcmdid Machine.Start", "350" },
        { "getcmdid \"Machine.Start\"", "350" },
        { "getcmdid Machine.Nothing", "0" },
        { "getcmdname 350", "Machine.Start" },
        { "getcmdname 5000", "<empty>" },
        { "getcmdname x", "<empty>" },
        { "getcmddispnamepath 350", "Machine/Start" },
        { "getcmddispnamepath 399", "Machine/Output" },
        { "iscmdenabled 7", "1" },
        { "iscmdenabled seven", "0" },
        { "iscmdchecked 5000", "0" },
        { "param feed=12.5", "12.500000" },
        { "param feed", "12.500000" },
        { "param  feed =7", "7.000000" },
        { "param =3", "NAN" },
        { "param a=1=2", "NAN" },
        { "param unknownName", "NAN" },
        { "evaluate 1+2", "3.000000" },
        { "evaluate 1+", "0.000000" },
        { "setprogress 0.5", "1" },
        { "setprogress 1e3", "0" },
        { "setprogress 0.5.1", "0" },
        { "setstatus running", "1" },
        { "print hello", "1" },
        { "testcode G0 X1", "0" },
        { "testcode G0 X1 G100", "1" },
        { "testfile missing.nc", "1" },
        { "linenum", "-1" },
        { "filename", "<empty>" },
        { "line x", "<empty>" },
        { "posworkx", "NAN" },
        { "hwversion", "0" },
        { "isVidle", "<unknown>" },
        { "ISIDLE", "<unknown>" },
        { "isidle\r", "<unknown>" },
        { "isidle isidle", "<unknown>" },
        { "version ", "<unknown>" },
    });
    // Two refused values, 1e3 and 0.5.1, came after the accepted 0.5, so this also shows that a
    // refusal leaves the displayed progress alone.
    EXPECT_DOUBLE_EQ (form.progress, 0.5);
    EXPECT_EQ (form.status, "running");
}

TEST_F (TextCommand, StateQueriesAnswerOneByte)
{
    for (const char* verb : { "isidle", "isestop", "isstop", "ispause", "isprog", "iscmd", "isjog", "isuiready",
                              "iscontrollerready", "iscontrollerrunning", "isprogramloaded", "isestopenabled",
                              "isstopenabled", "ispauseenabled", "isstartenabled", "isoutputenabled",
                              "iscodeenabled", "iscodeexenabled", "isopenenabled", "iscloseenabled",
                              "isinitialized", "versionvalid", "speed_ovrden", "spindle_ovrden", "isvisible",
                              "input3", "jog1", "joga1", "joga2", "jogs", "limit9", "output8" })
    {
        // Here only the form counts, one digit 0 or 1, because the value depends on the state. The
        // values that the fake facts fix are checked one by one below.
        const auto r = Reply (verb);
        EXPECT_TRUE (r == "0" || r == "1") << verb << " -> " << r;
    }
    // The fake facts: an idle controller of the right version, the UI ready.
    EXPECT_EQ (Reply ("iscontrollerready"), "1");
    EXPECT_EQ (Reply ("iscontrollerrunning"), "0");
    EXPECT_EQ (Reply ("isuiready"), "1");
    EXPECT_EQ (Reply ("isstopenabled"), "0") << "nothing runs";
    EXPECT_EQ (Reply ("isopenenabled"), "1");
    EXPECT_EQ (Reply ("inputhex").size(), 8u);
}

TEST_F (TextCommand, EveryVerbOfTheProtocolIsKnown)
{
    std::set<std::string> verbs;
    // The names are trimmed at the end before they are compared, so a table entry with a trailing
    // blank is found under its plain verb.
    for (const auto& v : TextCommandTable::Get().GetVerbs())
        verbs.insert (juce::String (v.name).trimEnd().toStdString());
    const std::string axes = "xyzabcuvw";
    std::vector<std::string> expected = {
        "exit", "isrunning", "version", "profname", "profpath", "description", "isvisible", "show", "hide",
        "setprogress", "setstatus", "msg", "print", "param", "evaluate", "getcmdcount", "getcmdid", "getcmdidmdi",
        "iscmdenabled", "iscmdchecked", "getcmdname", "getcmddispname", "getcmddispnamepath", "cmdexec",
        "cmdexecstr", "cmdexecval", "cmdexecintval", "openfile", "opencode", "testfile", "testcode", "startfile",
        "startcode", "filename", "linecount", "line", "linenum", "serial", "hwversion", "swversion", "estop",
        "estop_enable", "estop_disable", "stop", "pause", "pause_enable", "pause_disable", "start", "open", "close",
        "speed", "accel", "spindle", "spindle_idx", "spindle_enc", "spindle_set", "jogpot", "buffer", "bufferutil",
        "inputhex", "input", "joghex", "jog", "joga1", "joga2", "jogs", "limithex", "limit", "outputhex", "output",
    };
    // Each prefix stands alone for the whole block and once with each axis letter, which makes 4
    // times 10, or 40 names.
    for (const char* p : { "poswork", "posmotor", "posworkunits", "posmotorunits" })
    {
        expected.push_back (p);
        for (char a : axes)
            expected.push_back (std::string (p) + a);
    }
    // The numbered verbs end at different counts: limits at 9, inputs, jog inputs, outputs and
    // duties at 8, auxiliary values at 4 and output frequencies at 3. That makes 9 + 32 + 4 + 3 =
    // 48 names.
    for (int i = 1; i <= 9; ++i)
    {
        if (i <= 8)
            for (const char* p : { "input", "jog", "output", "outputduty" })
                expected.push_back (p + std::to_string (i));
        expected.push_back ("limit" + std::to_string (i));
        if (i <= 3)
            expected.push_back ("outputfreq" + std::to_string (i));
        if (i <= 4)
            expected.push_back ("aux" + std::to_string (i));
    }
    for (const auto& v : expected)
        EXPECT_EQ (verbs.count (v), 1u) << v;
    // The set drops repeated names, so a table with a duplicate is longer than the set. A verb
    // that is in the table but not in the expected list does not fail the test, so add new ones to
    // the list by hand.
    EXPECT_EQ (TextCommandTable::Get().GetVerbs().size(), verbs.size()) << "a verb twice";
}

TEST_F (TextCommand, CommandExecutionsCarryTheirArguments)
{
    struct ExecCase
    {
        const char* text;
        const char* reply;
        CommandID id;       // 0: nothing executed
        uint32_t type;
        int index;
        double value;
        const char* argText;
    };
    // The bar separates the arguments, and their number has to fit exactly: "7|a|b" is refused,
    // not read as the text "a|b". Quotes around code are taken off. The file and code verbs are
    // mapped to fixed commands, for example startcode to 356 with the code as its text.
    const ExecCase cases[] = {
        { "cmdexec 7", "1", 7, 0, 0, 0.0, "" },
        { "cmdexec seven", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecstr 7|hello world", "1", 7, CommandArgsStruct::typeText, 0, 0.0, "hello world" },
        { "cmdexecstr 7|a|b", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecstr x|a", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecval 399|2.5", "1", 399, CommandArgsStruct::typeNumber, 0, 2.5, "" },
        { "cmdexecval 399|abc", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecval 399", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecintval 399|2|1.5", "1", 399, CommandArgsStruct::typeIndexNumber, 2, 1.5, "" },
        { "cmdexecintval 399|x|1.5", "0", 0, 0, 0, 0.0, "" },
        { "cmdexecintval 399|2", "0", 0, 0, 0, 0.0, "" },
        { "opencode G0 X1", "1", 7, CommandArgsStruct::typeText, 0, 0.0, "G0 X1" },
        { "opencode \"G0 X2\"", "1", 7, CommandArgsStruct::typeText, 0, 0.0, "G0 X2" },
        { "startcode G0 X3", "1", 356, CommandArgsStruct::typeText, 0, 0.0, "G0 X3" },
        { "startfile p.nc", "1", 355, CommandArgsStruct::typeText, 0, 0.0, "p.nc" },
        { "open", "1", 4, 0, 0, 0.0, "" },
        { "start", "0", 0, 0, 0, 0.0, "" },     // no program loaded
    };
    for (const auto& c : cases)
    {
        // The list of executed commands is emptied for each case, so a command left from the case
        // before cannot count for this one.
        ClearExecuted();
        EXPECT_EQ (Reply (c.text), c.reply) << c.text;
        const auto done = Executed();
        // A refused text must answer 0 and also run nothing; the reply alone would not show a
        // command that was executed with wrong arguments.
        if (c.id == 0)
        {
            EXPECT_TRUE (done.empty()) << c.text;
            continue;
        }
        // Has to end the test when it fails, because the lines below read the first element.
        ASSERT_EQ (done.size(), 1u) << c.text;
        EXPECT_EQ (done[0].id, c.id) << c.text;
        EXPECT_EQ (done[0].type, c.type) << c.text;
        EXPECT_EQ (done[0].index, c.index) << c.text;
        EXPECT_DOUBLE_EQ (done[0].value, c.value) << c.text;
        EXPECT_EQ (done[0].text, c.argText) << c.text;
    }

    // A handler that refuses answers as a failure.
    handlerResult = false;
    // The command is known and its arguments are good, so this 0 comes from the handler's own
    // result.
    EXPECT_EQ (Reply ("cmdexec 7"), "0");
}

TEST_F (TextCommand, StopAndPauseOnAnIdleMachineAnswerFalseAndLatchNothing)
{
    auto& engine = MyGlobals.motionEngine;
    auto& control = engine.GetControlBlock();
    ASSERT_TRUE (engine.IsIdle());
    for (const char* verb : { "stop", "pause", "pause_enable", "pause_disable" })
        EXPECT_EQ (Reply (verb), "0") << verb;
    EXPECT_EQ (API_Stop(), 0);
    EXPECT_EQ (API_Pause (1), 0);
    EXPECT_EQ (API_PauseToggle(), 0);
    // A request left behind by a refused stop or pause would act on the next run as soon as it
    // started, so the word must still be empty after all of them, the direct API calls included.
    EXPECT_EQ (engine.GetControlRequest(), MotionControlBlock::requestNone) << "nothing waits for the next run";

    // While a run is on they act, by the control request word.
    control.SetState (MotionControlBlock::stateRunning);
    EXPECT_EQ (Reply ("pause"), "1");
    EXPECT_EQ (engine.GetControlRequest(), MotionControlBlock::requestPause);
    EXPECT_EQ (Reply ("pause"), "0") << "a pause still on its way is neither paused nor running";
    // The test acknowledges in place of a running engine. From then on the state is paused, so the
    // same verb asks for a resume.
    ASSERT_TRUE (control.AcknowledgePause());
    EXPECT_EQ (Reply ("pause"), "1");
    EXPECT_EQ (engine.GetControlRequest(), MotionControlBlock::requestResume);
    // A stop replaces the resume that is still waiting. The second stop finds its own request in
    // place and answers 0 without changing it.
    EXPECT_EQ (Reply ("stop"), "1");
    EXPECT_EQ (engine.GetControlRequest(), MotionControlBlock::requestStop);
    EXPECT_EQ (Reply ("stop"), "0") << "a stop is already requested";
    // The engine is a global object, so the request and the state are put back for the tests that
    // follow.
    control.SetControlRequest (MotionControlBlock::requestNone);
    control.SetState (MotionControlBlock::stateIdle);
}

TEST_F (TextCommand, OpenFileOpensOnlyAFileThatExists)
{
    // The profile folder of the global object, for the relative names.
    const auto oldFolder = MyGlobals.profilesFolder;
    const auto oldName = MyGlobals.profileName;
    // Folder and name are split so that joining them gives the test's own profile folder, against
    // which a relative name is resolved.
    MyGlobals.profilesFolder = profile.Folder().getParentDirectory().getFullPathName() + "/";
    MyGlobals.profileName = profile.Folder().getFileName();
    ASSERT_TRUE (profile.File ("in profile.nc").replaceWithText ("G0 X1\n"));
    const auto absolute = profile.File ("absolute.nc");
    ASSERT_TRUE (absolute.replaceWithText ("G0 X1\n"));

    // A blank inside the name needs no quotes, as the rest of the text is the name. With quotes
    // around an absolute path, the quotes are removed before the file is looked up.
    const std::pair<juce::String, juce::String> opened[] = {
        { "openfile in profile.nc", profile.File ("in profile.nc").getFullPathName() },
        { "openfile \"" + absolute.getFullPathName() + "\"", absolute.getFullPathName() },
    };
    for (const auto& [text, path] : opened)
    {
        ClearExecuted();
        EXPECT_EQ (Reply (text), "1") << text;
        ASSERT_EQ (Executed().size(), 1u) << text;
        EXPECT_EQ (Executed()[0].id, CommandIds::fileOpenFile);
        EXPECT_EQ (Executed()[0].text, path.toStdString()) << "the command gets the full path";
    }

    // A name that names nothing runs nothing, so no box waits for an operator.
    ClearExecuted();
    for (const char* text : { "openfile missing.nc", "openfile /no/such/folder/x.nc", "openfile  " })
        EXPECT_EQ (Reply (text), "0") << text;
    // The name looks like a program and does exist, so a check for existence alone would let it
    // pass. It is refused because it is a folder.
    profile.File ("a folder.nc").createDirectory();
    EXPECT_EQ (Reply ("openfile a folder.nc"), "0");
    EXPECT_EQ (API_OpenFn ("missing.nc"), 0);
    EXPECT_EQ (API_OpenFnW (L"missing.nc"), 0);
    EXPECT_TRUE (Executed().empty());
    // The operator reads why in the log.
    const auto log = MyGlobals.GetLogText();
    // The log gives the full path even for a relative name, so the operator sees where the file
    // was looked for.
    EXPECT_TRUE (log.contains (profile.File ("missing.nc").getFullPathName() + " does not exist")) << log;
    EXPECT_TRUE (log.contains ("/no/such/folder/x.nc does not exist")) << log;
    EXPECT_TRUE (log.contains (profile.File ("a folder.nc").getFullPathName() + " is a folder")) << log;
    EXPECT_EQ (API_IsUIReady(), 1);

    MyGlobals.profilesFolder = oldFolder;
    MyGlobals.profileName = oldName;
}

TEST_F (TextCommand, RejectedTextsGetNoReply)
{
    // Texts that are empty, or begin with a slash, a minus or the word profile in either case, are
    // not treated as verbs. They give no reply at all, unlike an unknown verb, which is answered.
    for (const char* text : { "", "/isidle", "-p", "profile Other", "PROFILEx", "-" })
    {
        int result = 1;
        EXPECT_TRUE (Process (text, &result).empty()) << text;
        EXPECT_EQ (result, 0) << text;
    }
    // Starts at 1 so that the 0 expected next has to be written by the call.
    int result = 1;
    EXPECT_EQ (Process ("nonsense", &result).size(), 1u);
    EXPECT_EQ (result, 0);
    // Exit goes by the stored enabled flag of File/Exit, which the refresh keeps.
    EXPECT_TRUE (Process ("exit", &result).empty());
    // The result is 1 although nothing ran: it says that the verb was accepted, not that the
    // command was executed. After the states have been refreshed, the same text runs File/Exit.
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (Executed().empty()) << "not yet enabled";
    commands->UpdateCommandStates (0, 0);
    EXPECT_TRUE (Process ("exit", &result).empty());
    ASSERT_EQ (Executed().size(), 1u);
    EXPECT_EQ (Executed()[0].id, 261) << "File/Exit ran";
}

TEST_F (TextCommand, SafetyVerbsAreLoggedWithTheVerb)
{
    for (const char* verb : { "estop_enable", "estop_disable", "stop", "pause", "startcode G0 X1", "cmdexec 7" })
    {
        Reply (verb);
        // Exactly one line for each text. The fixed words in front keep "stop" apart from the
        // lines of the estop verbs.
        EXPECT_EQ (host.CountLog (juce::String ("Remote command: ") + verb), 1) << verb;
    }
    Reply ("isidle");
    // A plain query leaves no trace, so frequent polling by a client does not fill the log.
    EXPECT_EQ (host.CountLog ("isidle"), 0);
    // Without a controller nothing could be switched: no success.
    EXPECT_EQ (Reply ("estop_enable"), "0");
}

TEST_F (TextCommand, PrintAddsTheTextAsLogLines)
{
    // The log belongs to the global object, so it is cleared first to rule out an earlier equal
    // line, and again at the end.
    MyGlobals.LogClear();
    EXPECT_EQ (Reply ("print first line"), "1");
    juce::String line;
    bool found = false;
    for (int i = 0; i < MyGlobals.GetLogLineCount(); ++i)
    {
        line.clear();
        // The whole line has to equal the text, so neither the verb nor a prefix may be in it.
        if (MyGlobals.GetLogLine (i, line) && line == "first line")
            found = true;
    }
    EXPECT_TRUE (found);
    MyGlobals.LogClear();
}

TEST_F (TextCommand, RepliesBeforeStartUpHasCompleted)
{
    MyGlobals.initialised.store (false);
    const auto reply = [this] (const juce::String& t) { return Reply (t); };
    // Before start-up the verbs answer in their usual form but without values: NAN for numbers,
    // <empty> for texts, 0 for flags and counts. For testcode the 1 is the failure, so correct
    // code is not reported as good while nothing can check it.
    ExpectReplies (*this, reply, {
        { "posworkx", "NAN" },
        { "poswork", "X: NAN\nY: NAN\nZ: NAN\nA: NAN\nB: NAN\nC: NAN\nU: NAN\nV: NAN\nW: NAN" },
        { "version", "<empty>" },
        { "profname", "<empty>" },
        { "linenum", "-1" },
        { "isidle", "0" },
        { "param feed", "NAN" },
        { "param feed=1", "NAN" },
        { "getcmdname 350", "<empty>" },
        { "evaluate 1+2", "0.000000" },
        { "testcode G0 X1", "1" },
        { "cmdexec 7", "0" },
        { "speed", "NAN" },
        { "getcmdcount", "0" },
    });
    // Covers "cmdexec 7" above: its 0 has to mean that the command did not reach a handler.
    EXPECT_TRUE (Executed().empty());
}

TEST_F (TextCommand, PositionBlockHasNineLinesInAxisOrder)
{
    const auto block = Reply ("posmotor");
    juce::StringArray lines;
    lines.addTokens (juce::String (block), "\n", {});
    // A line break after the last axis would give a tenth, empty token, so this also checks that
    // the block ends without one.
    ASSERT_EQ (lines.size(), 9) << block;
    const char* letters = "XYZABCUVW";
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE (lines[i].startsWith (juce::String::charToString (letters[i]) + ": ")) << lines[i];
}

TEST_F (TextCommand, CommandLineRepliesGoToStandardOutput)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ (commands->ProcessTextCommand ("getcmdcount", false), 1);
    EXPECT_EQ (commands->ProcessTextCommand ("posworkx", false), 1);
    EXPECT_EQ (commands->ProcessTextCommand ("isuiready", false), 1);
    // On standard output each reply ends with a line break in place of the zero character used for
    // clients.
    EXPECT_EQ (::testing::internal::GetCapturedStdout(), "1057\nNAN\n1\n");
    EXPECT_TRUE (replies.empty());
}

TEST_F (TextCommand, ALocalCaptureTakesOnlyItsOwnThreadsCommandLineReplies)
{
    auto& reader = commands->GetPipeReader();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE (reader.BeginLocalCapture());
    EXPECT_EQ (commands->ProcessTextCommand ("getcmdcount", false), 1);
    // An unknown verb has the result 0 but still gives a reply, and the capture has to take that
    // one too.
    EXPECT_EQ (commands->ProcessTextCommand ("nosuchverb", false), 0);
    // Another thread's command-line reply still goes to standard output, and
    // a client's reply still goes to the client.
    std::thread other ([this] { commands->ProcessTextCommand ("isuiready", false); });
    // Joined before the capture ends, so the other thread's reply falls within the span in which
    // the capture is open.
    other.join();
    EXPECT_EQ (commands->ProcessTextCommand ("isuiready", true), 1);
    // Tried from a second thread, which must be refused: there is one capture at a time for the
    // reader, not one for each thread.
    EXPECT_FALSE (std::async (std::launch::async, [&reader] { return reader.BeginLocalCapture(); }).get())
        << "a second capture while one is open";
    EXPECT_EQ (reader.EndLocalCapture(), "1057\n<unknown>\n");
    EXPECT_EQ (::testing::internal::GetCapturedStdout(), "1\n");
    // The terminator is appended as a character, because a literal with a zero in it would be cut
    // off there when it is turned into a string.
    EXPECT_EQ (replies, std::string ("1") + '\0');

    // Once ended, replies print again.
    ::testing::internal::CaptureStdout();
    commands->ProcessTextCommand ("isuiready", false);
    EXPECT_EQ (::testing::internal::GetCapturedStdout(), "1\n");
}
