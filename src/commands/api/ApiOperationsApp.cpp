// In-process operations: texts, identity, the window, messages, parameters
// and expressions.
#include "commands/api/ApiOperations.h"

#include "commands/CommandInfo.h"
#include "commands/CommandsCls.h"
#include "commands/api/ApiContext.h"
#include "commands/python/PythonCls.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr int softwareVersion = 20211115;
constexpr const char* versionText = "Corvantix Vexo 21.11.15";
constexpr int maxDecodedBytes = 1024;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// When this is false, the operations that ask it give up before they touch settings, window or
// evaluator. Those with a result then answer 0, a null pointer or NaN.
bool started() { return ApiContext::IsStarted(); }

// An 8-bit text handed to the user interface: UTF-8 up to its zero, at most 1024 bytes.
juce::String decode (const char* text)
{
    if (text == nullptr)
        return {};
    // The count is bounded so that a buffer without a terminating zero is not read past the limit:
    // 1500 bytes without a zero give a text made from the first 1024.
    return Corvantix::CharBufToJuceString (text, static_cast<int> (strnlen (text, maxDecodedBytes)));
}

juce::String fromWide (const wchar_t* text)
{
    return Corvantix::ExternalWideToJuceString (text);
}

std::string utf8Of (const wchar_t* text)
{
    return Corvantix::JuceToStdString (Corvantix::ExternalWideToJuceString (text));
}

// Read anew for each parameter call, so a change of units takes effect with the next one. Callers
// check started() first, because the settings record is dereferenced here without a test.
bool metric() { return MyGlobals.settingsRecord->units == 0; }

// Copied into the slot's own storage, so that a text of the same length keeps its address.
const char* keep (std::string& slot, const std::string& text)
{
    // The pointer handed out belongs to the slot: the host must not free it. The next call for the
    // same slot overwrites the text or, when the new one is longer, may move it.
    slot.assign (text.data(), text.size());
    return slot.c_str();
}

const wchar_t* keepW (std::wstring& slot, const std::wstring& text)
{
    slot.assign (text.data(), text.size());
    return slot.c_str();
}

std::wstring descriptionText()
{
    // The reference keeps the array type, so the division below gives the field's length in
    // characters. A description that fills the field without a zero therefore ends where the field
    // ends.
    const auto& d = MyGlobals.settingsRecord->description;
    return std::wstring (d, wcsnlen (d, sizeof (d) / sizeof (d[0])));
}
} // namespace

//==============================================================================
char* API_AllocString (const std::string& text)
{
    // calloc clears the extra byte too, so the copy needs no terminator of its own: "abc" takes 4
    // bytes, the last one 0. The caller owns the block and gives it back through API_FreeString.
    // Null means that memory ran out.
    auto* block = static_cast<char*> (std::calloc (text.size() + 1, 1));
    if (block != nullptr)
        std::memcpy (block, text.data(), text.size());
    return block;
}

wchar_t* API_AllocStringW (const std::wstring& text)
{
    // The length counts characters, while memcpy counts bytes, hence the factor sizeof (wchar_t)
    // in the copy. Without it just a part of the text would arrive.
    auto* block = static_cast<wchar_t*> (std::calloc (text.size() + 1, sizeof (wchar_t)));
    if (block != nullptr)
        std::memcpy (block, text.data(), text.size() * sizeof (wchar_t));
    return block;
}

// Blocks must come back here because this module's calloc made them, and a host may be linked to
// another C runtime whose free cannot take them. Null does nothing.
void API_FreeString (char* text) { std::free (text); }
void API_FreeStringW (wchar_t* text) { std::free (text); }

//==============================================================================
void API_Exit()
{
    if (! started())
        return;
    auto* commands = MyApi.GetCommands();
    // Leaving goes through the File/Exit command, so a host cannot quit this way while that
    // command is missing or disabled. The flag is read as it stands, without a refresh.
    auto* exitCommand = commands != nullptr ? commands->GetCommand (CommandIds::fileExit) : nullptr;
    if (exitCommand == nullptr || ! exitCommand->enabled)
        return;
    // The handler asks the application to quit on the message thread.
    MyApi.ExecuteCommand (CommandIds::fileExit, nullptr);
}

// Goes straight to the host, past the started() test and the enabled flag that can hold back
// API_Exit.
void API_ExitForce() { MyApi.GetHost().RequestQuit(); }

int API_GetVer() { return softwareVersion; }

char* API_GetLibPath()
{
    // Inside a library JUCE gives the library's own file here, where the platform allows it,
    // rather than the host program's. No started() test is needed, as no program state is read.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return API_AllocString (folder.getFullPathName().toStdString());
}

wchar_t* API_GetLibPathW()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return API_AllocStringW (folder.getFullPathName().toWideCharPointer());
}

int API_IsRunning() { return MyGlobals.running.load() ? 1 : 0; }

// Needs the main window as well as the start, so a started instance without a window answers 0.
int API_IsInitialized() { return started() && MyApi.GetHost().HasMainWindow() ? 1 : 0; }

const char* API_GetVersionString()
{
    // This text is lent from the context, unlike that of API_GetLibPath, which the caller must
    // free. The narrow and wide forms have separate slots, so a call for one leaves the other's
    // pointer alone.
    return started() ? keep (MyApi.inProcess.version, versionText) : nullptr;
}

const wchar_t* API_GetVersionStringW()
{
    return started() ? keepW (MyApi.inProcess.versionW, Corvantix::Utf8ToWide (versionText)) : nullptr;
}

const char* API_GetProfileNameString()
{
    return started() ? keep (MyApi.inProcess.profileName, MyGlobals.profileName.toStdString()) : nullptr;
}

const wchar_t* API_GetProfileNameStringW()
{
    return started() ? keepW (MyApi.inProcess.profileNameW, MyGlobals.profileName.toWideCharPointer()) : nullptr;
}

const char* API_GetProfilePathString()
{
    return started() ? keep (MyApi.inProcess.profilePath, MyGlobals.profilesFolder.toStdString()) : nullptr;
}

const wchar_t* API_GetProfilePathStringW()
{
    return started() ? keepW (MyApi.inProcess.profilePathW, MyGlobals.profilesFolder.toWideCharPointer()) : nullptr;
}

const char* API_GetDescriptionString()
{
    // The description is stored wide, so it is the 8-bit form that needs a conversion.
    return started() ? keep (MyApi.inProcess.description, Corvantix::WideToUtf8 (descriptionText())) : nullptr;
}

const wchar_t* API_GetDescriptionStringW()
{
    return started() ? keepW (MyApi.inProcess.descriptionW, descriptionText()) : nullptr;
}

//==============================================================================
int API_IsVisible() { return started() && MyApi.GetHost().IsWindowVisible() ? 1 : 0; }

static int setVisible (bool visible)
{
    if (! started())
        return 0;
    // JUCE windows may be changed only on the message thread, so the work is run there and its
    // answer brought back to the caller.
    return MyApi.CallOnMessageThread ([visible] { return MyApi.GetHost().SetWindowVisible (visible) ? 1 : 0; }, 0);
}

int API_Show() { return setVisible (true); }
int API_Hide() { return setVisible (false); }

int API_SetProgress (double value)
{
    // Without a user interface there is nothing to show progress on, and 0 tells the caller so.
    if (! started() || MyGlobals.GetUIHost() == nullptr)
        return 0;
    MyGlobals.SetProgress (value);
    return 1;
}

static int setStatus (const juce::String& text)
{
    if (! started() || MyGlobals.GetUIHost() == nullptr)
        return 0;
    MyGlobals.SetStatusText (text, nullptr);
    return 1;
}

// The status text is taken as ASCII, as the framework's plain 8-bit constructor reads it.
int API_SetStatus (const char* text) { return setStatus (juce::String (juce::CharPointer_ASCII (text != nullptr ? text : ""))); }
int API_SetStatusW (const wchar_t* text) { return setStatus (fromWide (text)); }

static int showMessage (int icon, const juce::String& text)
{
    if (! started())
        return 0;
    // The 1 below means that the message was passed on. It says nothing about the operator's
    // reply.
    MyGlobals.ShowMessage (icon, {}, text);
    return 1;
}

int API_Msg (const char* text) { return showMessage (3, decode (text)); }
int API_MsgW (const wchar_t* text) { return showMessage (3, fromWide (text)); }
int INT_MsgErrW (const wchar_t* text) { return showMessage (2, fromWide (text)); }

int INT_MsgAsyncW (const wchar_t* text)
{
    if (! started())
        return 0;
    MyGlobals.ShowMessageAsync (3, {}, fromWide (text), nullptr);
    return 1;
}

int INT_Print (const juce::String& text)
{
    if (! started())
        return 0;
    // No quote characters are given, so a line feed inside quotes splits too. "a\nb" gives two log
    // lines, and "a\n" gives "a" and an empty one. An empty text gives no tokens at all, hence the
    // blank line added below.
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    if (lines.isEmpty())
        lines.add ({});
    for (const auto& line : lines)
        MyGlobals.LogAddLine (line, true);
    return 1;
}

int API_Print (const char* text) { return INT_Print (decode (text)); }
int API_PrintW (const wchar_t* text) { return INT_Print (fromWide (text)); }

//==============================================================================
static double getParam (const std::string& name)
{
    if (! started())
        return notANumber;
    // An empty name, which also stands for a null one, is looked up here like any other, while
    // setParam refuses it.
    return MyGlobals.program.modalState.parameters.GetValue (name, metric(), true, -1);
}

double API_GetParam (const char* name) { return getParam (name != nullptr ? name : ""); }
double API_GetParamW (const wchar_t* name) { return getParam (utf8Of (name)); }

static int setParam (const std::string& name, double value)
{
    if (! started() || name.empty())
        return 0;
    return MyGlobals.program.modalState.parameters.SetValue (name, metric(), true, value, -1, 0, 0, 0);
}

int API_SetParam (const char* name, double value) { return setParam (name != nullptr ? name : "", value); }
int API_SetParamW (const wchar_t* name, double value) { return setParam (utf8Of (name), value); }

static double evaluate (const std::string& expression)
{
    if (! started())
        return 0.0;
    // An empty expression answers NaN, but a failed one answers 0.0, as does a call before the
    // start.
    if (expression.empty())
        return notANumber;
    // The object itself as callback: it takes the error and reports nothing.
    struct Silent : Corvantix::ExpressionUtils::Callback
    {
        void OnError (const std::string&, const std::string&) override {}
        void OnResult (const std::string&, const std::string&, double) override {}
    } silent;
    double value = 0.0;
    // The value counts only when Evaluate reports success. Whatever a failed evaluation left in it
    // is dropped.
    return MyApi.GetEvaluator().Evaluate (expression, value, &silent) ? value : 0.0;
}

double API_Evaluate (const char* expression) { return evaluate (expression != nullptr ? expression : ""); }
double API_EvaluateW (const wchar_t* expression) { return evaluate (utf8Of (expression)); }
