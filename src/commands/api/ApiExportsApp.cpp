// Exported functions: starting the application, identity, callbacks, texts,
// the window, messages, parameters and expressions.
#include "commands/api/CorvantixApi.h"

#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "commands/api/ApiPipeClient.h"
#include "commands/api/ApplicationFactory.h"
#include "commands/remote/LocalChannel.h"
#include "core/CrashHandler.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int maxProfileBytes = 260;

bool started() { return ApiContext::IsStarted(); }

// Constant-initialised, so the shell's registration at load time never runs
// before it exists.
std::atomic<ApplicationFactory> applicationFactory { nullptr };

// The host's own application has priority over the registered factory. runApplication checks the
// same two sources before it starts.
juce::JUCEApplicationBase* createApplication()
{
    if (MyApi.GetHost().CanCreateApplication())
        return MyApi.GetHost().CreateApplication();
    const ApplicationFactory factory = applicationFactory.load();
    return factory != nullptr ? factory() : nullptr;
}

// The function-local statics are initialised once, so a second run in the same process reuses the
// handler and does not install it again.
void installCrashHandler()
{
    // Lives to the end of the process: a crash in the last thread still finds it.
    static Corvantix::CrashHandler* handler = new Corvantix::CrashHandler();
    static const bool installed = handler->Install();
    juce::ignoreUnused (installed);
}

int runApplication (int argc, const char** argv)
{
    // Without the application shell in this build there is nothing to run.
    if (! MyApi.GetHost().CanCreateApplication() && applicationFactory.load() == nullptr)
        return 1;
    installCrashHandler();
    // Stays set until the framework's main returns; IsRunningExt reads it to tell this process
    // from another instance.
    MyGlobals.running.store (true);
    // The framework creates the application through this pointer, so it must be set before main is
    // called.
    juce::JUCEApplicationBase::createInstance = createApplication;
    // The framework makes strings of the arguments without checking them:
    // it gets checked copies, which live as long as the application runs.
    std::vector<std::string> checked;
    // The pointers are collected only when the list of strings is complete: while it grows, its
    // strings may move and earlier c_str pointers would dangle. A null argument became an empty
    // string above, which keeps the positions and argc right.
    std::vector<const char*> arguments;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        checked.push_back (argv[i] != nullptr ? Corvantix::CheckedUtf8 (argv[i], std::strlen (argv[i])) : std::string());
    for (const auto& a : checked)
        arguments.push_back (a.c_str());
    // Ends the array with a null pointer as argv does by convention; argc does not count it.
    arguments.push_back (nullptr);
    const int code = juce::JUCEApplicationBase::main (argc, argv != nullptr ? arguments.data() : argv);
    MyGlobals.running.store (false);
    return code;
}

// Clears the profile left by an earlier start, so the RunProfile functions must set theirs after
// this call.
void startThroughApi (int hidden)
{
    MyGlobals.hiddenStart.store (hidden != 0);
    MyGlobals.startedByApi.store (true);
    MyGlobals.requestedProfile = {};
}

// The reply is stored in the slot because the caller gets a bare pointer; it stays usable until
// the next call with the same slot. The line feed ends the request.
const char* keepReply (std::string& slot, const std::string& verb)
{
    slot = MyApiPipe.PipeTransact (verb + "\n", true);
    return slot.c_str();
}

// The reply arrives as UTF-8 and is widened into a slot of its own, so a narrow call does not
// disturb the text returned here.
const wchar_t* keepReplyW (std::wstring& slot, const std::string& verb)
{
    slot = Corvantix::Utf8ToWide (MyApiPipe.PipeTransact (verb + "\n", true));
    return slot.c_str();
}
} // namespace

// Null withdraws the factory; runApplication then returns 1 unless the host can create the
// application.
void SetApplicationFactory (ApplicationFactory factory) noexcept
{
    applicationFactory.store (factory);
}

ApplicationFactory GetApplicationFactory() noexcept
{
    return applicationFactory.load();
}

extern "C" {

// Resets all three start values, so nothing carries over from an earlier start through the API.
// The third parameter is not used.
int RunLib__ (int argc, char** argv, void*)
{
    MyGlobals.startedByApi.store (false);
    MyGlobals.hiddenStart.store (false);
    MyGlobals.requestedProfile = {};
    for (int i = 0; i < argc && argv != nullptr; ++i)
    {
        // Only the first four characters count, in either case: "HIDE" and "hideout" match, while
        // "-hide" and "hid" do not.
        if (argv[i] != nullptr && std::strlen (argv[i]) >= 4 && Corvantix::CStrNCompareNoCase (argv[i], "hide", 4) == 0)
        {
            MyGlobals.hiddenStart.store (true);
            break;
        }
    }
    // The full argument list is passed on, including the one that asked for the hidden start.
    return runApplication (argc, const_cast<const char**> (argv));
}

int Run (int hidden)
{
    startThroughApi (hidden);
    return runApplication (0, nullptr);
}

int RunProfile (int hidden, const char* profile)
{
    startThroughApi (hidden);
    // Reads at most 260 bytes, so a buffer without a terminator is not followed further and a
    // longer name is cut there. With a null profile the call behaves like Run.
    if (profile != nullptr)
        MyGlobals.requestedProfile = Corvantix::CharBufToJuceString (profile, static_cast<int> (strnlen (profile, maxProfileBytes)));
    return runApplication (0, nullptr);
}

int RunProfileW (int hidden, const wchar_t* profile)
{
    startThroughApi (hidden);
    if (profile != nullptr)
        MyGlobals.requestedProfile = Corvantix::ExternalWideToJuceString (profile);
    return runApplication (0, nullptr);
}

void Exit (void)
{
    // Outside a started application the request goes to another instance through the pipe, and its
    // reply is not used.
    if (started())
        API_Exit();
    else
        MyApiPipe.PipeTransact ("exit\n", false);
}

void ExitForce (void) { API_ExitForce(); }
int IsRunning (void) { return API_IsRunning(); }
// Answers 0 while this process runs the application itself; only otherwise is the pipe client
// asked for another instance.
int IsRunningExt (void) { return MyGlobals.running.load() ? 0 : (MyApiPipe.IsSameVersionRunning() ? 1 : 0); }
int IsInitialized (void) { return API_IsInitialized(); }
int GetVer (void) { return API_GetVer(); }
char* GetLibPath (void) { return API_GetLibPath(); }
wchar_t* GetLibPathW (void) { return API_GetLibPathW(); }

// Packs the start time, in local time, into decimal digits in the order year, month, day, hour,
// minute, second. JUCE counts months from 0, so March is 2 and adds 3 * 100000000; the time
// 14:07:09 adds 140709. The casts come before the multiplication because the year's product does
// not fit in 32 bits.
uint64_t GetDateTime (void)
{
    const auto t = MyGlobals.startTime;
    return static_cast<uint64_t> (t.getYear()) * 10000000000ull + static_cast<uint64_t> (t.getMonth() + 1) * 100000000ull
         + static_cast<uint64_t> (t.getDayOfMonth()) * 1000000ull + static_cast<uint64_t> (t.getHours()) * 10000ull
         + static_cast<uint64_t> (t.getMinutes()) * 100ull + static_cast<uint64_t> (t.getSeconds());
}

void FreeString (char* text) { API_FreeString (text); }
void FreeStringW (wchar_t* text) { API_FreeStringW (text); }

//==============================================================================
void SetInitialiseCB (CorvantixInitialiseCB callback) { MyGlobals.initialiseCB.store (callback); }
// Each setter keeps one callback, so a later call replaces the earlier one.
void SetRefreshCB (CorvantixRefreshCB callback) { MyGlobals.refreshCB.store (callback); }
void SetOpenCB (CorvantixOpenCB callback) { MyGlobals.openCB.store (callback); }
void SetOutputCB (CorvantixOutputCB callback) { MyGlobals.outputCB.store (callback); }
void SetOutputWCB (CorvantixOutputWCB callback) { MyGlobals.outputWCB.store (callback); }
void SetIdleCB (CorvantixIdleCB callback) { MyGlobals.idleCB.store (callback); }
void SetLineNumCB (CorvantixLineNumCB callback) { MyGlobals.lineNumCB.store (callback); }

//==============================================================================
const char* GetVersionString (void)
{
    // The text getters share this pattern: a started application answers directly, otherwise the
    // pipe is asked. The pipe replies live in overPipe, apart from the in-process texts.
    return started() ? API_GetVersionString() : keepReply (MyApi.overPipe.version, "version");
}

const wchar_t* GetVersionStringW (void)
{
    return started() ? API_GetVersionStringW() : keepReplyW (MyApi.overPipe.versionW, "version");
}

const char* GetProfileNameString (void)
{
    return started() ? API_GetProfileNameString() : keepReply (MyApi.overPipe.profileName, "profname");
}

const wchar_t* GetProfileNameStringW (void)
{
    return started() ? API_GetProfileNameStringW() : keepReplyW (MyApi.overPipe.profileNameW, "profname");
}

const char* GetProfilePathString (void)
{
    return started() ? API_GetProfilePathString() : keepReply (MyApi.overPipe.profilePath, "profpath");
}

const wchar_t* GetProfilePathStringW (void)
{
    return started() ? API_GetProfilePathStringW() : keepReplyW (MyApi.overPipe.profilePathW, "profpath");
}

const char* GetDescriptionString (void)
{
    return started() ? API_GetDescriptionString() : keepReply (MyApi.overPipe.description, "description");
}

const wchar_t* GetDescriptionStringW (void)
{
    return started() ? API_GetDescriptionStringW() : keepReplyW (MyApi.overPipe.descriptionW, "description");
}

int IsVisible (void) { return started() ? API_IsVisible() : MyApiPipe.PipeQueryTruth ("isvisible"); }
int Show (void) { return started() ? API_Show() : MyApiPipe.PipeQueryTruth ("show"); }
int Hide (void) { return started() ? API_Hide() : MyApiPipe.PipeQueryTruth ("hide"); }

int SetProgress (double value)
{
    // The pipe answers with text, which ReadTruth turns into a truth value and this line into 1 or
    // 0.
    return started() ? API_SetProgress (value) : (ApiPipeClient::ReadTruth (MyApiPipe.PipeCallDouble ("setprogress", value)) ? 1 : 0);
}

int SetStatus (const char* text)
{
    return started() ? API_SetStatus (text) : (ApiPipeClient::ReadTruth (MyApiPipe.PipeCallText ("setstatus", text)) ? 1 : 0);
}

int SetStatusW (const wchar_t* text)
{
    return started() ? API_SetStatusW (text) : (ApiPipeClient::ReadTruth (MyApiPipe.PipeCallTextW ("setstatus", text)) ? 1 : 0);
}

// Unlike SetStatus, the message and print functions have no pipe branch and call the in-process
// operation even when the application is not started.
int Msg (const char* text) { return API_Msg (text); }
int MsgW (const wchar_t* text) { return API_MsgW (text); }
int Print (const char* text) { return API_Print (text); }
int PrintW (const wchar_t* text) { return API_PrintW (text); }

//==============================================================================
double GetParam (const char* name) { return started() ? API_GetParam (name) : MyApiPipe.PipeQueryDoubleArg ("param", name); }
double GetParamW (const wchar_t* name) { return started() ? API_GetParamW (name) : MyApiPipe.PipeQueryDoubleArgW ("param", name); }

// Only a reply that carries the value counts as stored: no instance, "NAN"
// and every refusal ("<too long>", "<unknown>") are no success.
static int setParamOverPipe (const std::string& utf8Name, double value)
{
    // For the name "x" and the value 1.5 the text is "param x=1.500000". FormatFixed keeps the
    // decimal point whatever the locale of the process.
    const auto request = LocalChannel::FormRequest ("param " + utf8Name + "=" + ApiContext::FormatFixed (value));
    return std::isfinite (ApiPipeClient::ReadNumberOrNaN (MyApiPipe.PipeTransact (request, true))) ? 1 : 0;
}

int SetParam (const char* name, double value)
{
    // A null name becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    return started() ? API_SetParam (name, value) : setParamOverPipe (name != nullptr ? name : "", value);
}

int SetParamW (const wchar_t* name, double value)
{
    // The wide name is converted to UTF-8 first, so both variants send the same request for the
    // same name.
    return started() ? API_SetParamW (name, value) : setParamOverPipe (name != nullptr ? Corvantix::WideToUtf8 (name) : "", value);
}

double Evaluate (const char* expression)
{
    return started() ? API_Evaluate (expression) : MyApiPipe.PipeQueryDoubleArg ("evaluate", expression);
}

double EvaluateW (const wchar_t* expression)
{
    return started() ? API_EvaluateW (expression) : MyApiPipe.PipeQueryDoubleArgW ("evaluate", expression);
}

} // extern "C"
