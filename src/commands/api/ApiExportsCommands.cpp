// Exported functions: state and enable queries, machine control, commands
// and programs.
#include "commands/api/CorvantixApi.h"

#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "commands/api/ApiPipeClient.h"
#include "core/TextEncoding.h"

namespace
{
// Picks the route for the functions below. Once start-up has completed in this process, the
// in-process API_ operation does the work; otherwise the request goes as a text verb through
// MyApiPipe, and the reply is converted to the same C return type. The conditional operator
// evaluates just one side, so a started process sends no pipe request.
bool started() { return ApiContext::IsStarted(); }

// Reduces a text reply to the int 0 or 1 that the C interface returns. It serves the calls that
// carry an argument and so come back as text; PipeQueryTruth already gives an int for the plain
// verbs.
int truthOf (const std::string& reply) { return ApiPipeClient::ReadTruth (reply) ? 1 : 0; }

// Builds the argument text of commands that need more than an id. The rest is appended as it
// stands, with no escaping, so it may hold further fields: id 7 with rest "2|1" gives "7|2|1".
std::string idArgument (int id, const std::string& rest)
{
    return std::to_string (id) + "|" + rest;
}

// The server's verdict on a program test: "1" failed, "0" passed. Any other
// reply (no instance, a refused request) is no verdict, never a pass: -1, as
// for a program that could not be tested.
int testVerdict (const std::string& reply)
{
    // The comparison is with the exact text, so an empty reply or one with extra characters also
    // ends as -1.
    return reply == "0" ? 0 : (reply == "1" ? 1 : -1);
}

// Copies the reply into a text of its own, because the std::string dies with the calling
// expression. The caller releases the copy with API_FreeString, exactly as for the in-process
// result.
char* ownedReply (const std::string& reply) { return API_AllocString (reply); }
// Replies are UTF-8 and must be converted before the copy is made. This copy belongs to
// API_FreeStringW, not to the narrow release function.
wchar_t* ownedReplyW (const std::string& reply) { return API_AllocStringW (Corvantix::Utf8ToWide (reply)); }
} // namespace

extern "C" {

// The verb texts from here on are the contract with the answering process. Changing one on this
// side alone breaks the pipe route while the in-process route goes on working, so a test in a
// started process would not show it.
int IsUIReady (void) { return started() ? API_IsUIReady() : MyApiPipe.PipeQueryTruth ("isuiready"); }
int IsControllerReady (void) { return started() ? API_IsControllerReady() : MyApiPipe.PipeQueryTruth ("iscontrollerready"); }
int IsControllerRunning (void) { return started() ? API_IsControllerRunning() : MyApiPipe.PipeQueryTruth ("iscontrollerrunning"); }
int IsProgramLoaded (void) { return started() ? API_IsProgramLoaded() : MyApiPipe.PipeQueryTruth ("isprogramloaded"); }
int IsIdle (void) { return started() ? API_IsIdle() : MyApiPipe.PipeQueryTruth ("isidle"); }
int IsEStop (void) { return started() ? API_IsEStop() : MyApiPipe.PipeQueryTruth ("isestop"); }
int IsStop (void) { return started() ? API_IsStop() : MyApiPipe.PipeQueryTruth ("isstop"); }
int IsPause (void) { return started() ? API_IsPause() : MyApiPipe.PipeQueryTruth ("ispause"); }
int IsProg (void) { return started() ? API_IsProg() : MyApiPipe.PipeQueryTruth ("isprog"); }
int IsCmd (void) { return started() ? API_IsCmd() : MyApiPipe.PipeQueryTruth ("iscmd"); }
int IsJog (void) { return started() ? API_IsJog() : MyApiPipe.PipeQueryTruth ("isjog"); }
// The enable queries tell whether an action is possible at the moment of the call. The state can
// change before the command follows, so callers still have to look at the command's own result.
int IsEStopEnabled (void) { return started() ? API_IsEStopEnabled() : MyApiPipe.PipeQueryTruth ("isestopenabled"); }
int IsStopEnabled (void) { return started() ? API_IsStopEnabled() : MyApiPipe.PipeQueryTruth ("isstopenabled"); }
int IsPauseEnabled (void) { return started() ? API_IsPauseEnabled() : MyApiPipe.PipeQueryTruth ("ispauseenabled"); }
int IsStartEnabled (void) { return started() ? API_IsStartEnabled() : MyApiPipe.PipeQueryTruth ("isstartenabled"); }
int IsOutputEnabled (void) { return started() ? API_IsOutputEnabled() : MyApiPipe.PipeQueryTruth ("isoutputenabled"); }
int IsCodeEnabled (void) { return started() ? API_IsCodeEnabled() : MyApiPipe.PipeQueryTruth ("iscodeenabled"); }
int IsCodeExEnabled (void) { return started() ? API_IsCodeExEnabled() : MyApiPipe.PipeQueryTruth ("iscodeexenabled"); }
int IsOpenEnabled (void) { return started() ? API_IsOpenEnabled() : MyApiPipe.PipeQueryTruth ("isopenenabled"); }
int IsCloseEnabled (void) { return started() ? API_IsCloseEnabled() : MyApiPipe.PipeQueryTruth ("iscloseenabled"); }
// The verbs of these four do not follow the function names: the Info prefix is dropped and the
// override verbs are shortened, so they cannot be derived by lowering the name.
int InfoIsInitialized (void) { return started() ? API_InfoIsInitialized() : MyApiPipe.PipeQueryTruth ("isinitialized"); }
int InfoIsVersionValid (void) { return started() ? API_InfoIsVersionValid() : MyApiPipe.PipeQueryTruth ("versionvalid"); }
int InfoSpeedOverrideEnabled (void) { return started() ? API_InfoSpeedOverrideEnabled() : MyApiPipe.PipeQueryTruth ("speed_ovrden"); }
int InfoSpindleOverrideEnabled (void) { return started() ? API_InfoSpindleOverrideEnabled() : MyApiPipe.PipeQueryTruth ("spindle_ovrden"); }

//==============================================================================
int EStop (int on) { return started() ? API_EStop (on) : MyApiPipe.PipeQueryTruth (on != 0 ? "estop_enable" : "estop_disable"); }
// The bare verb toggles, whereas EStop sends a verb with an _enable or _disable suffix. Repeating
// EStop (1) asks for the same state again; repeating this one reverses it.
int EStopToggle (void) { return started() ? API_EStopToggle() : MyApiPipe.PipeQueryTruth ("estop"); }
int Stop (void) { return started() ? API_Stop() : MyApiPipe.PipeQueryTruth ("stop"); }
// Any non-zero value means on. The flag is folded into the verb itself, so Pause (2) and Pause (1)
// both send "pause_enable".
int Pause (int on) { return started() ? API_Pause (on) : MyApiPipe.PipeQueryTruth (on != 0 ? "pause_enable" : "pause_disable"); }
int PauseToggle (void) { return started() ? API_PauseToggle() : MyApiPipe.PipeQueryTruth ("pause"); }
int Start (void) { return started() ? API_Start() : MyApiPipe.PipeQueryTruth ("start"); }
int Open (void) { return started() ? API_Open() : MyApiPipe.PipeQueryTruth ("open"); }
int Close (void) { return started() ? API_Close() : MyApiPipe.PipeQueryTruth ("close"); }

//==============================================================================
int GetCmdCount (void) { return started() ? API_GetCmdCount() : MyApiPipe.PipeQueryInt ("getcmdcount"); }
// The narrow and wide forms share one verb and differ just in how the argument text is handed to
// the pipe client. The pointer is passed on unchecked on both routes.
int GetCmdId (const char* name) { return started() ? API_GetCmdId (name) : MyApiPipe.PipeQueryIntArg ("getcmdid", name); }
int GetCmdIdW (const wchar_t* name) { return started() ? API_GetCmdIdW (name) : MyApiPipe.PipeQueryIntArgW ("getcmdid", name); }
// Looks the command up by MDI text instead of by name, hence the separate verb; the result is an
// id for the functions below that take one.
int GetCmdIdFromMdi (const char* text) { return started() ? API_GetCmdIdFromMdi (text) : MyApiPipe.PipeQueryIntArg ("getcmdidmdi", text); }
int GetCmdIdFromMdiW (const wchar_t* text) { return started() ? API_GetCmdIdFromMdiW (text) : MyApiPipe.PipeQueryIntArgW ("getcmdidmdi", text); }
// The id travels as the argument of the request and the answer is text, which truthOf turns into 0
// or 1.
int IsCmdEnabled (int id) { return started() ? API_IsCmdEnabled (id) : truthOf (MyApiPipe.PipeCallInt ("iscmdenabled", id)); }
int IsCmdChecked (int id) { return started() ? API_IsCmdChecked (id) : truthOf (MyApiPipe.PipeCallInt ("iscmdchecked", id)); }

// The caller owns the returned text on either route and must release it. The wide form asks the
// same verb and converts the reply.
char* GetCmdName (int id) { return started() ? API_GetCmdName (id) : ownedReply (MyApiPipe.PipeCallInt ("getcmdname", id)); }
wchar_t* GetCmdNameW (int id) { return started() ? API_GetCmdNameW (id) : ownedReplyW (MyApiPipe.PipeCallInt ("getcmdname", id)); }

char* GetCmdDisplayName (int id)
{
    return started() ? API_GetCmdDisplayName (id) : ownedReply (MyApiPipe.PipeCallInt ("getcmddispname", id));
}

wchar_t* GetCmdDisplayNameW (int id)
{
    return started() ? API_GetCmdDisplayNameW (id) : ownedReplyW (MyApiPipe.PipeCallInt ("getcmddispname", id));
}

// Has its own verb because the path is put in front or left out by the answering side; nothing is
// assembled here.
char* GetCmdDisplayNameWithPath (int id)
{
    return started() ? API_GetCmdDisplayNameWithPath (id) : ownedReply (MyApiPipe.PipeCallInt ("getcmddispnamepath", id));
}

wchar_t* GetCmdDisplayNameWithPathW (int id)
{
    return started() ? API_GetCmdDisplayNameWithPathW (id) : ownedReplyW (MyApiPipe.PipeCallInt ("getcmddispnamepath", id));
}

int CmdExec (int id) { return started() ? API_CmdExec (id) : truthOf (MyApiPipe.PipeCallInt ("cmdexec", id)); }

int CmdExecStr (int id, const char* text)
{
    if (started())
        return API_CmdExecStr (id, text);
    // A null text becomes an empty one, since a std::string must not be built from a null pointer;
    // id 12 then sends "12|". The temporary behind c_str() lives until the full expression ends,
    // which covers the pipe call.
    return truthOf (MyApiPipe.PipeCallText ("cmdexecstr", idArgument (id, text != nullptr ? text : "").c_str()));
}

int CmdExecStrW (int id, const wchar_t* text)
{
    if (started())
        return API_CmdExecStrW (id, text);
    // The request is UTF-8, so the wide text is converted first and then takes the same verb as
    // the narrow form. Null is handled before the conversion and counts as empty text.
    const auto utf8 = text != nullptr ? Corvantix::WideToUtf8 (text) : std::string();
    return truthOf (MyApiPipe.PipeCallText ("cmdexecstr", idArgument (id, utf8).c_str()));
}

int CmdExecVal (int id, double value)
{
    if (started())
        return API_CmdExecVal (id, value);
    // The number is written as text by FormatFixed, the formatter the motion lines also use, so
    // both places write values alike.
    return truthOf (MyApiPipe.PipeCallText ("cmdexecval", idArgument (id, ApiContext::FormatFixed (value)).c_str()));
}

int CmdExecIntVal (int id, int index, double value)
{
    if (started())
        return API_CmdExecIntVal (id, index, value);
    // Index and value are joined first and idArgument puts the id in front, giving the field order
    // id, index, value. The receiver can tell the fields apart by position alone, so the order
    // must stay.
    const auto rest = std::to_string (index) + "|" + ApiContext::FormatFixed (value);
    return truthOf (MyApiPipe.PipeCallText ("cmdexecintval", idArgument (id, rest).c_str()));
}

//==============================================================================
int OpenFn (const char* path) { return started() ? API_OpenFn (path) : truthOf (MyApiPipe.PipeCallText ("openfile", path)); }
int OpenFnW (const wchar_t* path) { return started() ? API_OpenFnW (path) : truthOf (MyApiPipe.PipeCallTextW ("openfile", path)); }
// The argument is the program text itself, not a path. The separate verb is what tells the
// receiver which of the two it has been given.
int OpenCode (const char* code) { return started() ? API_OpenCode (code) : truthOf (MyApiPipe.PipeCallText ("opencode", code)); }
int OpenCodeW (const wchar_t* code) { return started() ? API_OpenCodeW (code) : truthOf (MyApiPipe.PipeCallTextW ("opencode", code)); }
int StartFn (const char* path) { return started() ? API_StartFn (path) : truthOf (MyApiPipe.PipeCallText ("startfile", path)); }
int StartFnW (const wchar_t* path) { return started() ? API_StartFnW (path) : truthOf (MyApiPipe.PipeCallTextW ("startfile", path)); }
int StartCode (const char* code) { return started() ? API_StartCode (code) : truthOf (MyApiPipe.PipeCallText ("startcode", code)); }
int StartCodeW (const wchar_t* code) { return started() ? API_StartCodeW (code) : truthOf (MyApiPipe.PipeCallTextW ("startcode", code)); }
// The test functions use testVerdict because 0 means passed here. truthOf knows just two results
// and would leave no value for a program that could not be tested.
int TestFn (const char* path) { return started() ? API_TestFn (path) : testVerdict (MyApiPipe.PipeCallText ("testfile", path)); }
int TestFnW (const wchar_t* path) { return started() ? API_TestFnW (path) : testVerdict (MyApiPipe.PipeCallTextW ("testfile", path)); }
int TestCode (const char* code) { return started() ? API_TestCode (code) : testVerdict (MyApiPipe.PipeCallText ("testcode", code)); }
int TestCodeW (const wchar_t* code) { return started() ? API_TestCodeW (code) : testVerdict (MyApiPipe.PipeCallTextW ("testcode", code)); }
// There is no pipe route for the texts of the loaded program: without a started system in this
// process the result is null, which callers must check before reading.
char* GetFn (void) { return started() ? API_GetFn() : nullptr; }
wchar_t* GetFnW (void) { return started() ? API_GetFnW() : nullptr; }
int GetLineCount (void) { return started() ? API_GetLineCount() : MyApiPipe.PipeQueryInt ("linecount"); }
// Null for the same reason as GetFn, although GetLineCount does answer over the pipe. A positive
// count therefore does not promise that the lines can be read from this process.
char* GetLine (int index) { return started() ? API_GetLine (index) : nullptr; }
wchar_t* GetLineW (int index) { return started() ? API_GetLineW (index) : nullptr; }
int GetLineNum (void) { return started() ? API_GetLineNum() : MyApiPipe.PipeQueryInt ("linenum"); }

} // extern "C"
