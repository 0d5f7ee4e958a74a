/*
 * Builds and links the global object and carries its log, UI lock and forwarding services.
 * LogAppend is the centre of the log: under logLock it extends logQueue, whose last entry is the
 * current line, serves the host's output callbacks, trims the queue and tells the view. The
 * formatted variants and both error reports feed their text through it. The main form is reached
 * only through uiHost, which each service loads and tests for itself because the form may not
 * exist.
 */
#include "globals/MyGlobalsCls.h"

#include "core/TextEncoding.h"
#include "globals/GlyphOutlineMaker.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

std::atomic<int32_t> openMessageBoxes { 0 };
MyGlobalsCls MyGlobals;

MyGlobalsCls::MyGlobalsCls()
    : uiFontName (DefaultUIFontName())
{
    // Only the loaded program's main modal state is linked to the machine; the
    // copies made for simulations and checks are not.
    program.modalState.SetMachineStateProvider (&machineState);
    // Until the settings are first applied, the named parameters bound to
    // settings already read the record the settings procedures fill.
    program.modalState.SetSettingsRecord (settingsRecord);
    program.companionState.SetSettingsRecord (settingsRecord);
    // The depth shading spans the Z range of the program's cutting moves,
    // which a load records before it ends the toolpath.
    toolpath.SetDepthRange ([this] (double& zMin, double& zMax) {
        // The extents are read each time the toolpath asks, so a new load needs no new
        // registration.
        zMin = program.extents[6][2];
        zMax = program.extents[7][2];
        return true;
    });
    // The typeface a language names goes through SetUIFontName, where an empty name selects the
    // default face.
    language.SetTypefaceHandler ([this] (const juce::String& name) { SetUIFontName (name); });
    SetKinematicsSettings (&kinematicsBridge);
    stateManager.SetHost (&stateHost);
    // The global object is built first; objects a test builds beside it leave
    // the lower parts logging to it.
    appServicesInstalled = Corvantix::InstallAppServices (this);
}

MyGlobalsCls::~MyGlobalsCls()
{
    // The engine, which holds the preview's optional-block switch, goes
    // before the program: no load may read the switch after it.
    program.SetOptionalBlockSwitch (nullptr);
    // Only the object that installed itself withdraws; one built beside it must leave the
    // installed services alone.
    if (appServicesInstalled)
        Corvantix::UninstallAppServices (this);
}

juce::String MyGlobalsCls::KinematicsParameterKey (const juce::String& kindName, const juce::String& parameterName)
{
    return KinematicsSettings::ParameterKey (kindName, parameterName);
}

Corvantix::OutlinePath MyGlobalsCls::MakeTextOutline (const juce::String& text, const juce::String& fontName,
                                                      double height, bool italic, bool bold)
{
    return GlyphOutlineMaker::MakeOutline (text, fontName, height, italic, bold);
}

juce::StringArray MyGlobalsCls::GetRecentFiles() const
{
    const juce::ScopedLock sl (recentFilesLock);
    // The copy is made while the lock is held, so the caller can walk through it without locking.
    return recentFiles;
}

void MyGlobalsCls::SetRecentFiles (const juce::StringArray& files)
{
    const juce::ScopedLock sl (recentFilesLock);
    recentFiles = files;
}

//==============================================================================
void MyGlobalsCls::serveOutputCallbacks (const juce::String& text, bool endLine)
{
    // The host owns the copies and frees them with FreeString / FreeStringW.
    if (auto cb = outputCB.load())
    {
        // The count leaves out the terminator, hence n + 2 bytes: the text "ok" with endLine has n
        // = 2 and fills four bytes, o, k, LF and 0. When the allocation fails the callback is not
        // called.
        const size_t n = text.getNumBytesAsUTF8();
        if (auto* copy = static_cast<char*> (std::malloc (n + 2)))
        {
            std::memcpy (copy, text.toRawUTF8(), n);
            size_t end = n;
            if (endLine)
                copy[end++] = '\n';
            copy[end] = 0;
            cb (copy);
        }
    }

    if (auto cb = outputWCB.load())
    {
        // This counts characters, not bytes, and one array element per character suffices because
        // wchar_t holds UTF-32 here, as LogAppendWide asserts. The bound on i keeps the copy
        // within the space reserved.
        const size_t n = (size_t) text.length();
        if (auto* copy = static_cast<wchar_t*> (std::malloc ((n + 2) * sizeof (wchar_t))))
        {
            size_t i = 0;
            for (auto p = text.getCharPointer(); ! p.isEmpty() && i < n;)
                copy[i++] = (wchar_t) p.getAndAdvance();
            if (endLine)
                copy[i++] = L'\n';
            copy[i] = 0;
            cb (copy);
        }
    }
}

void MyGlobalsCls::notifyLogView()
{
    // Lines logged during start-up or shut-down are queued without telling the view.
    if (initialised.load())
        if (auto* host = uiHost.load())
            host->LogUpdated();
}

void MyGlobalsCls::LogAppend (const juce::String& text, bool endLine)
{
    // The lock is re-entrant, so LogGCodeError can hold it across its calls to this method. The
    // output callbacks run under it too: one that waits for another thread that wants to log would
    // block both.
    const juce::ScopedLock sl (logLock);

    // Starting from an empty queue, "a" without endLine and then "b" with it give the entries "ab"
    // and "", the empty one being the new current line. A line feed inside text does not split the
    // entry.
    if (logQueue.empty())
        logQueue.push_back (text);
    else
        logQueue.back() += text;

    if (endLine)
        logQueue.emplace_back();

    serveOutputCallbacks (text, endLine);
    trimLog();
    notifyLogView();
}

void MyGlobalsCls::LogNewLine (bool force)
{
    const juce::ScopedLock sl (logLock);

    // With the entries "abc" and "", force adds another "" and so leaves a blank line; without
    // force the queue stays as it is.
    if (! logQueue.empty() && logQueue.back().isNotEmpty())
        logQueue.emplace_back();
    else if (force)
        logQueue.emplace_back();

    serveOutputCallbacks ({}, true);
    trimLog();
}

void MyGlobalsCls::LogAppendString (const std::string& utf8, bool endLine)
{
    LogAppend (Corvantix::StdToJuceString (utf8), endLine);
}

void MyGlobalsCls::LogPrintf (const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start (args, format);
    const int n = std::vsnprintf (buffer, sizeof (buffer), format, args);
    va_end (args);
    // For a long text n is the length needed, say 300, while the buffer holds 255 bytes and the
    // terminator. So n serves only to detect failure, and the length is taken from the buffer.
    if (n < 0)
        buffer[0] = 0;
    // A cut may end inside a character; the decoder marks that instead of failing.
    LogAppend (Corvantix::CharBufToJuceString (buffer, (int) std::strlen (buffer)), false);
}

void MyGlobalsCls::LogPrintfW (const wchar_t* format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start (args, format);
    const int n = std::vswprintf (buffer, 256, format, args);
    va_end (args);
    // vswprintf reports an over-long result as a failure, leaving the buffer
    // unspecified; the text is then cut at the last character that fit.
    if (n < 0)
        buffer[255] = 0;
    LogAppend (juce::String (buffer), false);
}

void MyGlobalsCls::LogAppendWide (const wchar_t* text, size_t length)
{
    // A null text is logged as an empty one whatever length says; the callbacks are still served.
    if (text == nullptr)
        length = 0;
    static_assert (sizeof (wchar_t) == sizeof (juce::juce_wchar), "wide text is UTF-32");
    LogAppend (juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (text)), length), false);
}

void MyGlobalsCls::LogAddLine (const juce::String& text, bool endLine)
{
    const juce::ScopedLock sl (logLock);

    // Filling an empty current line avoids a blank line: "a", "" becomes "a", "b", while a lone
    // "a" also becomes "a", "b" through a new entry.
    if (! logQueue.empty() && logQueue.back().isEmpty())
        logQueue.back() = text;
    else
        logQueue.push_back (text);

    if (endLine)
        logQueue.emplace_back();

    if (auto cb = outputCB.load())
    {
        // The LF is sent whatever endLine says, because endLine only decides whether the queue
        // gets a new current line.
        const size_t n = text.getNumBytesAsUTF8();
        if (auto* copy = static_cast<char*> (std::malloc (n + 2)))
        {
            std::memcpy (copy, text.toRawUTF8(), n);
            copy[n] = '\n';
            copy[n + 1] = 0;
            cb (copy);
        }
    }

    trimLog();
    notifyLogView();
}

int MyGlobalsCls::GetLogLineCount() const
{
    const juce::ScopedLock sl (logLock);
    return (int) logQueue.size();
}

bool MyGlobalsCls::GetLogLine (int n, juce::String& text) const
{
    const juce::ScopedLock sl (logLock);
    if (n < 0 || n >= (int) logQueue.size())
        return false;
    text += logQueue[(size_t) n];
    return true;
}

juce::String MyGlobalsCls::GetLogText() const
{
    const juce::ScopedLock sl (logLock);
    juce::MemoryOutputStream text;
    for (const auto& line : logQueue)
        text << line << "\n";
    return text.toString();
}

int MyGlobalsCls::GetLastLogLineLength() const
{
    const juce::ScopedLock sl (logLock);
    return logQueue.empty() ? 0 : logQueue.back().length();
}

void MyGlobalsCls::LogClear()
{
    const juce::ScopedLock sl (logLock);
    logQueue.clear();
    ++logVersion;
    notifyLogView();
}

void MyGlobalsCls::trimLog()
{
    // Every change of the queue ends here or in LogClear.
    ++logVersion;
    while ((int) logQueue.size() > maxLogLines)
        logQueue.pop_front();
}

//==============================================================================
void MyGlobalsCls::OnError (const std::string& statement, const std::string& message)
{
    // Ends a half-written line first, so that the heading starts on a line of its own.
    LogNewLine (false);
    LogAppend ("|!|b|iExpression Error:", true);
    LogAppend ("|!  " + Corvantix::StdToJuceString (statement), true);
    LogAppend ("|!|i  " + Corvantix::StdToJuceString (message), true);
}

void MyGlobalsCls::OnResult (const std::string& statement, const std::string& resultText, double value)
{
    juce::ignoreUnused (statement, resultText, value);
}

void MyGlobalsCls::LogGCodeError (const juce::String& message, const juce::String& lineText,
                                  int lineIndex, const juce::String& fileName)
{
    if (message.isEmpty() && lineText.isEmpty())
        return;

    // One report stays together even when other threads log at the same time.
    const juce::ScopedLock sl (logLock);

    LogNewLine (false);
    LogAppend ("|!|b|iGCode Error:", true);
    if (lineText.isNotEmpty())
        LogAppend ("|!  Line:" + juce::String (lineIndex + 1) + " " + lineText, true);
    if (fileName.isNotEmpty())
        LogAppend ("|!  " + fileName, true);
    if (message.isNotEmpty())
        LogAppend ("|!|i  " + message, true);
    // The line before has already been ended, so force is needed to leave a blank line after the
    // report.
    LogNewLine (true);
}

//==============================================================================
bool MyGlobalsCls::SetLock (bool lock)
{
    // Test, overlay and flag change form one step under the mutex. When two threads lock at once,
    // the second finds the flag set and gets false, so only one of them has obtained the lock.
    const std::lock_guard<std::mutex> guard (uiLockMutex);

    if (lock == uiLocked.load())
        return ! lock;

    // The mutex is not recursive, so the host's SetLockOverlay must not call SetLock. IsUIReady
    // reads the flag without the mutex and sees the old state until the overlay call returns.
    if (auto* host = uiHost.load())
        host->SetLockOverlay (lock);

    uiLocked.store (lock);
    return true;
}

bool MyGlobalsCls::IsUIReady()
{
    // The null test must come first, since a later condition calls the host. The conditions are
    // read one by one, so the answer holds for the moment only and reserves nothing; SetLock does
    // that.
    auto* host = uiHost.load();
    return host != nullptr
        && ! uiLocked.load()
        && ! host->IsModalBusy()
        && ! program.IsLoading()
        && openMessageBoxes.load() == 0
        && ! motionEngine.IsDialogShown();
}

int MyGlobalsCls::GetOpenMessageBoxCount() const noexcept
{
    return openMessageBoxes.load();
}

//==============================================================================
void MyGlobalsCls::SetStatusText (const juce::String& text, juce::WaitableEvent* done)
{
    if (auto* host = uiHost.load())
        host->SetStatusText (text, done);
    else if (done != nullptr)
        done->signal();  // nobody shows it; a waiting caller must not hang
}

void MyGlobalsCls::SetProgressText (const juce::String& text)
{
    if (auto* host = uiHost.load())
        host->SetProgressText (text);
}

void MyGlobalsCls::SetProgress (double value)
{
    if (auto* host = uiHost.load())
        host->SetProgress (value);
}

double* MyGlobalsCls::GetProgressValue()
{
    // The pointer comes from the host, and callers must expect null while no form is registered.
    auto* host = uiHost.load();
    return host != nullptr ? host->GetProgressValue() : nullptr;
}

void MyGlobalsCls::RefreshMainWindow()
{
    if (auto* host = uiHost.load())
        host->RefreshMainWindow();
}

void MyGlobalsCls::SetUIFontName (const juce::String& name)
{
    // The default name is looked up before the lock is taken, so readers wait only for the
    // assignment.
    const auto chosen = name.isNotEmpty() ? name : DefaultUIFontName();
    const juce::ScopedLock sl (fontLock);
    uiFontName = chosen;
}

juce::String MyGlobalsCls::GetUIFontName() const
{
    const juce::ScopedLock sl (fontLock);
    return uiFontName;
}
