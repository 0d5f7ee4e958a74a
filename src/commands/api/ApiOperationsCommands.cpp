// In-process operations: the machine commands, the command table and programs.
#include "commands/api/ApiOperations.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandInfo.h"
#include "commands/CommandPublicName.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "commands/api/ApiContext.h"
#include "core/NumberUtils.h"
#include "core/StringList.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "motion/MotionControlBlock.h"

#include <cstring>
#include <memory>

namespace
{
// Hosts get this fixed number as the command count, not a count of filled entries. A host that
// walks the ids must therefore expect some without a command, for which the name functions return
// null.
constexpr int commandSlots = 1057;
constexpr int maxDecodedBytes = 1024;

bool started() { return ApiContext::IsStarted(); }

std::string utf8Of (const wchar_t* text)
{
    // Wide words outside Unicode have no UTF-8 that the rest of the program
    // may meet: they become U+FFFD here.
    return Corvantix::JuceToStdString (Corvantix::ExternalWideToJuceString (text));
}

// Null stands both for a missing command table and for an id without a command, so callers need
// one test for the two cases.
CommandInfo* findCommand (int id)
{
    auto* commands = MyApi.GetCommands();
    return commands != nullptr ? commands->GetCommand (id) : nullptr;
}

// Takes over args: the callers build the argument before anyone has checked the start, so a
// refused call has to delete it here. After the hand-over to ExecuteCommand it is not freed here,
// and a caller must not use it again. Null is allowed and means a command without an argument.
int execute (int id, CommandArgsStruct* args)
{
    if (! started())
    {
        delete args;
        return 0;
    }
    return MyApi.ExecuteCommand (id, args) ? 1 : 0;
}

// Returns a raw heap object that nobody owns yet. It has to go straight into execute or
// MyApi.ExecuteCommand, or it leaks.
CommandArgsStruct* textArgument (std::string text)
{
    auto* args = new CommandArgsStruct();
    args->type = CommandArgsStruct::typeText;
    args->text = std::move (text);
    return args;
}

// The type tells which of the fields count; the others are still filled with zeros. API_CmdExecVal
// with 2.5 gives index 0, value 2.5 and value2 0, and API_OutputPWM sets all three.
CommandArgsStruct* numberArgument (uint32_t type, int index, double value, double value2)
{
    auto* args = new CommandArgsStruct();
    args->type = type;
    args->index = index;
    args->value = value;
    args->value2 = value2;
    return args;
}

// Without facts both this and controllerRunning answer false. API_Start is then refused by the
// ready test, since the running test alone would let it pass.
bool controllerReady()
{
    auto* facts = MyApi.GetFacts();
    return facts != nullptr && IsControllerReady (*facts);
}

bool controllerRunning()
{
    auto* facts = MyApi.GetFacts();
    return facts != nullptr && IsControllerRunning (*facts);
}

int commandFlag (int id, bool checked)
{
    if (! started())
        return 0;
    // Everything is captured by value, and the lookup, the refresh and the reading all happen in
    // one go on the message thread.
    return MyApi.CallOnMessageThread ([id, checked] {
        auto* command = findCommand (id);
        auto* commands = MyApi.GetCommands();
        if (command == nullptr || commands == nullptr)
            return 0;
        // Brings the flags up to date first. Without this the answer would be the one from the
        // last refresh, whenever that was.
        commands->UpdateCommandState (id);
        return (checked ? command->checked.load() : command->enabled.load()) ? 1 : 0;
    }, 0);
}

// One body for the six name functions: textOf picks which name is read and alloc picks the narrow
// or wide allocator. The result belongs to the caller, who frees it with the matching
// API_FreeString or API_FreeStringW. Null means not started, no such command or no memory.
template <typename Text>
Text* commandText (int id, juce::String (*textOf) (const CommandInfo&), Text* (*alloc) (const std::basic_string<Text>&))
{
    if (! started())
        return nullptr;
    auto* command = findCommand (id);
    if (command == nullptr)
        return nullptr;
    const auto text = textOf (*command);
    // Has to be decided at compile time: the branch for the other character type would not match
    // the parameter of alloc and would not compile.
    if constexpr (std::is_same_v<Text, char>)
        return alloc (text.toStdString());
    else
        return alloc (text.toWideCharPointer());
}

juce::String publicName (const CommandInfo& c) { return GetCommandName (c); }
juce::String displayName (const CommandInfo& c) { return c.GetDisplayName(); }
juce::String pathName (const CommandInfo& c)
{
    // Works on a copy, so the command's own path keeps its marks. Slashes go first and at signs
    // second: "/@File/Open" becomes "File/Open", whereas "@/File" becomes "/File", because the
    // slash loop is over by then.
    auto p = c.path;
    while (p.startsWithChar ('/'))
        p = p.substring (1);
    while (p.startsWithChar ('@'))
        p = p.substring (1);
    return p;
}

// Splits at '|'; a piece in double or single quotes may hold '|' (the quotes stay).
std::vector<std::wstring> splitPieces (const std::wstring& text)
{
    // Begins with one empty piece, so even an empty text yields one and callers may use front()
    // without a test.
    std::vector<std::wstring> pieces (1);
    wchar_t quote = 0;
    for (const auto ch : text)
    {
        // Inside quotes just the same quote character ends the quoting, so an apostrophe within
        // double quotes is plain text. For example a|"b|c"|d gives the three pieces a, "b|c" and
        // d. A quote that is not closed holds to the end of the text.
        if (quote != 0)
        {
            if (ch == quote)
                quote = 0;
        }
        else if (ch == L'"' || ch == L'\'')
            quote = ch;
        else if (ch == L'|')
        {
            // The bar itself is dropped by skipping the append below. A bar at the end leaves an
            // empty last piece, so "a|" counts as two pieces.
            pieces.emplace_back();
            continue;
        }
        pieces.back().push_back (ch);
    }
    return pieces;
}

int commandFromText (const char* text, bool byAlias)
{
    if (! started() || text == nullptr || text[0] == 0)
        return 0;
    const auto decoded = Corvantix::CharBufToJuceString (text, static_cast<int> (strnlen (text, maxDecodedBytes)));
    // The first piece names the command and the others are its arguments. All of them go on to
    // INT_CmdExecArgs, which chooses the kind of argument by their number, the name included.
    const auto pieces = splitPieces (decoded.toWideCharPointer());
    auto* commands = MyApi.GetCommands();
    if (commands == nullptr)
        return 0;
    const auto id = byAlias ? commands->FindCommandByMdi (pieces.front()) : commands->FindCommandByName (pieces.front());
    return id != CommandIds::none ? INT_CmdExecArgs (id, pieces) : 0;
}

/** File/Open File for the file a caller names (absolute, or in the profile
    folder), only when that file exists: a name that names nothing is
    refused here with a line in the log, so that no message box waits for an
    operator that a hidden instance does not have, and the interface stays
    ready. The command gets
    the full path. */
int openNamedFile (const std::string& utf8Path)
{
    if (! started())
        return 0;
    const auto name = Corvantix::ExternalUtf8ToJuceString (utf8Path).trim();
    if (name.isEmpty())
        return 0;
    const auto profile = MyGlobals.GetProfileFolder();
    // A relative name needs a profile folder to start from. A default File means that there is
    // none, and the name would then have nothing to be resolved against.
    if (! juce::File::isAbsolutePath (name) && profile == juce::File())
        return 0;
    const auto file = juce::File::isAbsolutePath (name) ? juce::File (name) : profile.getChildFile (name);
    // This is false for a folder as well, so the log line tells the two cases apart.
    if (! file.existsAsFile())
    {
        MyGlobals.LogAppend ("|!Not opened: " + file.getFullPathName()
                                 + (file.isDirectory() ? " is a folder" : " does not exist"), true);
        return 0;
    }
    return execute (CommandIds::fileOpenFile, textArgument (file.getFullPathName().toStdString()));
}

// The program test's result: 0 passed, the error line, or -1.
int testResult (bool passed, int line)
{
    return passed ? 0 : (line >= 1 ? line : -1);
}

int testFile (std::wstring path)
{
    if (! started())
        return -1;
    return MyApi.CallOnMessageThread ([path] {
        const auto name = Corvantix::ExternalWideToJuceString (path.c_str());
        auto file = juce::File::isAbsolutePath (name) ? juce::File (name) : MyGlobals.GetProfileFolder().getChildFile (name);
        // A list of its own, so the lines under test do not replace those of the program that is
        // loaded.
        Interpreter::LineListCls lines;
        // A file that loads without a single line counts as a failure, not as a passed test.
        if (lines.LoadFromFile (file.getFullPathName().toWideCharPointer()) <= 0)
            return -1;
        return INT_TestLineList (lines);
    }, -1);
}

int testCode (std::string utf8)
{
    if (! started())
        return -1;
    return MyApi.CallOnMessageThread ([utf8] {
        Corvantix::StringList pieces (utf8);
        Interpreter::LineListCls lines;
        std::vector<std::string> items;
        // The loader takes a vector of strings, so the pieces are copied over one by one in their
        // order.
        for (int i = 0; i < pieces.GetCount(); ++i)
            items.push_back (pieces.GetAt (i));
        if (lines.LoadFromStringList (items, {}) <= 0)
            return -1;
        return INT_TestLineList (lines);
    }, -1);
}
} // namespace

//==============================================================================
// The safety actions run on the calling thread: they never wait for the
// message thread or the controller lock.

int API_EStop (int on)
{
    if (! started())
        return 0;
    // Any value other than 0 switches the emergency stop on. The result tells whether the state
    // was accepted, not whether the stop is on.
    return MyGlobals.machineState.SetEStop (on != 0 ? 1 : 0) != 0 ? 1 : 0;
}

int API_EStopToggle()
{
    if (! started())
        return 0;
    return API_EStop (MyGlobals.machineState.IsEStop() ? 0 : 1);
}

// Stop and pause act only on something running (the engine's state word is
// not idle): a request made on an idle engine would answer "done" for
// nothing, and the engine drops such a request when the next run or jog
// starts, so that it never acts there.

int API_Stop()
{
    if (! started())
        return 0;
    auto& engine = MyGlobals.motionEngine;
    // The requests are compared by their rank: once one above requestResume is pending, a further
    // stop is refused with 0.
    if (engine.IsIdle() || engine.GetControlRequest() > MotionControlBlock::requestResume)
        return 0;
    return engine.RequestStop() ? 1 : 0;
}

int API_Pause (int on)
{
    if (! started())
        return 0;
    auto& engine = MyGlobals.motionEngine;
    if (engine.IsIdle())
        return 0;
    // The pending request is not looked at here, unlike in API_PauseToggle; the engine decides
    // whether a pause or resume fits, and its answer is passed on.
    return (on != 0 ? engine.RequestPause() : engine.RequestResume()) ? 1 : 0;
}

int API_PauseToggle()
{
    if (! started())
        return 0;
    auto& engine = MyGlobals.motionEngine;
    if (engine.IsIdle())
        return 0;
    // No request leads to a pause and a completed pause leads to a resume. With any other request
    // pending there is no clear opposite, so nothing is sent and the answer is 0.
    switch (engine.GetControlRequest())
    {
        case MotionControlBlock::requestNone:   return engine.RequestPause() ? 1 : 0;
        case MotionControlBlock::requestPaused: return engine.RequestResume() ? 1 : 0;
        default:                                return 0;
    }
}

int API_Start()
{
    // A start needs a loaded program and a ready controller that is not running yet. Checking here
    // gives the caller a 0 at once, before the command is issued.
    if (! started() || ! MyGlobals.IsProgramLoaded() || ! controllerReady() || controllerRunning())
        return 0;
    return execute (CommandIds::start, nullptr);
}

int API_Open() { return execute (CommandIds::fileOpenDialog, nullptr); }
int API_Close() { return execute (CommandIds::fileClose, nullptr); }

//==============================================================================
int API_GetCmdCount() { return started() && MyApi.GetCommands() != nullptr ? commandSlots : 0; }

int API_GetCmdId (const char* name)
{
    auto* commands = MyApi.GetCommands();
    // The null test comes before the string is built, since a std::string made from a null pointer
    // is undefined behaviour. The same holds for the three lookups below.
    return started() && commands != nullptr && name != nullptr ? commands->FindCommandByName (std::string (name)) : 0;
}

int API_GetCmdIdW (const wchar_t* name)
{
    auto* commands = MyApi.GetCommands();
    return started() && commands != nullptr && name != nullptr ? commands->FindCommandByName (std::wstring (name)) : 0;
}

int API_GetCmdIdFromMdi (const char* text)
{
    auto* commands = MyApi.GetCommands();
    return started() && commands != nullptr && text != nullptr ? commands->FindCommandByMdi (std::string (text)) : 0;
}

int API_GetCmdIdFromMdiW (const wchar_t* text)
{
    auto* commands = MyApi.GetCommands();
    return started() && commands != nullptr && text != nullptr ? commands->FindCommandByMdi (std::wstring (text)) : 0;
}

int API_IsCmdEnabled (int id) { return commandFlag (id, false); }
int API_IsCmdChecked (int id) { return commandFlag (id, true); }

char* API_GetCmdName (int id) { return commandText<char> (id, publicName, API_AllocString); }
wchar_t* API_GetCmdNameW (int id) { return commandText<wchar_t> (id, publicName, API_AllocStringW); }
char* API_GetCmdDisplayName (int id) { return commandText<char> (id, displayName, API_AllocString); }
wchar_t* API_GetCmdDisplayNameW (int id) { return commandText<wchar_t> (id, displayName, API_AllocStringW); }
char* API_GetCmdDisplayNameWithPath (int id) { return commandText<char> (id, pathName, API_AllocString); }
wchar_t* API_GetCmdDisplayNameWithPathW (int id) { return commandText<wchar_t> (id, pathName, API_AllocStringW); }

int API_CmdExec (int id) { return execute (id, nullptr); }
// A null text becomes an empty one, so the command still gets a text argument, while API_CmdExec
// passes no argument at all.
int API_CmdExecStr (int id, const char* text) { return execute (id, textArgument (text != nullptr ? text : "")); }
int API_CmdExecStrW (int id, const wchar_t* text) { return execute (id, textArgument (utf8Of (text))); }

int API_CmdExecVal (int id, double value)
{
    return execute (id, numberArgument (CommandArgsStruct::typeNumber, 0, value, 0.0));
}

int API_CmdExecIntVal (int id, int index, double value)
{
    return execute (id, numberArgument (CommandArgsStruct::typeIndexNumber, index, value, 0.0));
}

int API_OutputPWM (int id, int index, double value, double value2)
{
    return execute (id, numberArgument (CommandArgsStruct::typeIndexTwoNumbers, index, value, value2));
}

// The first piece is the command's name, already resolved to id, so it is skipped here. One piece
// runs the plain command, two add a number or text, and three add an index and a number.
int INT_CmdExecArgs (int id, const std::vector<std::wstring>& pieces)
{
    double number = 0.0;
    int index = 0;
    switch (pieces.size())
    {
        case 1:
            return API_CmdExec (id);
        case 2:
            // A number is tried first and text is the fallback: name|12.5 runs API_CmdExecVal with
            // 12.5, while name|abc passes the text abc.
            if (! Corvantix::ParseDoubleW (pieces[1], number))
                return API_CmdExecStrW (id, pieces[1].c_str());
            return API_CmdExecVal (id, number);
        case 3:
            // Here there is no fallback to text: name|x|1 returns 0 and nothing is executed,
            // because x is not an index.
            if (! Corvantix::ParseIntW (pieces[1], index) || ! Corvantix::ParseDoubleW (pieces[2], number))
                return 0;
            return API_CmdExecIntVal (id, index, number);
        default:
            return 0;
    }
}

int INT_Cmd (const char* text) { return commandFromText (text, false); }
int INT_Mdi (const char* text) { return commandFromText (text, true); }

//==============================================================================
int API_OpenFn (const char* path) { return openNamedFile (path != nullptr ? path : ""); }
int API_OpenFnW (const wchar_t* path) { return openNamedFile (utf8Of (path)); }
int API_OpenCode (const char* code) { return execute (CommandIds::fileOpenCode, textArgument (code != nullptr ? code : "")); }
int API_OpenCodeW (const wchar_t* code) { return execute (CommandIds::fileOpenCode, textArgument (utf8Of (code))); }
// Unlike in API_OpenFn, the path goes to the command as given: whether the file exists is not
// checked here, nor is the profile folder put in front.
int API_StartFn (const char* path) { return execute (CommandIds::startFile, textArgument (path != nullptr ? path : "")); }
int API_StartFnW (const wchar_t* path) { return execute (CommandIds::startFile, textArgument (utf8Of (path))); }
int API_StartCode (const char* code) { return execute (CommandIds::startCode, textArgument (code != nullptr ? code : "")); }
int API_StartCodeW (const wchar_t* code) { return execute (CommandIds::startCode, textArgument (utf8Of (code))); }

// The path is taken as ASCII, as the framework's plain 8-bit constructor reads it.
int API_TestFn (const char* path)
{
    return testFile (juce::String (juce::CharPointer_ASCII (path != nullptr ? path : "")).toWideCharPointer());
}

// A null path is replaced before the std::wstring is built, which may not be made from a null
// pointer.
int API_TestFnW (const wchar_t* path) { return testFile (path != nullptr ? path : L""); }
int API_TestCode (const char* code) { return testCode (code != nullptr ? code : ""); }
int API_TestCodeW (const wchar_t* code) { return testCode (utf8Of (code)); }

int INT_TestLineList (Interpreter::LineListCls& lines)
{
    // Starts at -1, so that a failed test that names no line comes out of testResult as -1. The
    // error text is dropped, as the caller gets just the number.
    int line = -1;
    std::string error;
    const bool passed = MyGlobals.TestProgram (lines, line, error);
    return testResult (passed, line);
}

int INT_Close()
{
    // File/Close's handler closes the program on the message thread.
    return MyApi.ExecuteCommand (CommandIds::fileClose, nullptr) ? 1 : 0;
}

// The list stays the caller's and is not changed or freed here. An empty one is refused like a
// null one.
int INT_OpenGCodeFromLineList (Interpreter::LineListCls* lines)
{
    if (lines == nullptr || lines->GetLineCount() <= 0)
        return 0;
    // The text is copied now: the host may free or reuse its list at once.
    std::string text;
    // Each line gets its own line feed, the last one too: the lines G0 and G1 become "G0\nG1\n".
    for (int i = 0; i < lines->GetLineCount(); ++i)
        text += lines->GetLine (i) + "\n";
    return MyApi.ExecuteCommand (CommandIds::fileOpenCode, textArgument (std::move (text))) ? 1 : 0;
}

char* API_GetFn()
{
    // Null means not started or out of memory. An empty file name still gives an allocated empty
    // string, which the caller has to free like any other.
    return started() ? API_AllocString (Corvantix::WideToUtf8 (MyGlobals.program.fileName)) : nullptr;
}

wchar_t* API_GetFnW()
{
    return started() ? API_AllocStringW (MyGlobals.program.fileName) : nullptr;
}

int API_GetLineCount()
{
    return started() && MyGlobals.IsProgramLoaded() ? MyGlobals.program.lines.GetLineCount() : 0;
}

char* API_GetLine (int index)
{
    // The index is passed on unchecked, so GetLine decides what an index outside the program
    // gives. The caller frees the result with API_FreeString.
    return started() ? API_AllocString (MyGlobals.program.lines.GetLine (index)) : nullptr;
}

wchar_t* API_GetLineW (int index)
{
    return started() ? API_AllocStringW (Corvantix::Utf8ToWide (MyGlobals.program.lines.GetLine (index))) : nullptr;
}

int API_GetLineNum()
{
    return started() ? MyGlobals.motionEngine.GetLastLine() : -1;
}
