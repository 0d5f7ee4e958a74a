// CommandsCls: applying the settings record to the running system, with the
// six settings tasks on named threads, and stopping the workers at shut-down.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/NamedTaskGroup.h"
#include "commands/CommandStateRules.h"
#include "commands/SettingsChange.h"
#include "settings/SettingsStruct.h"

#include <chrono>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <thread>

namespace
{
constexpr int hidStopWaitMs = 1000;
constexpr int hidPriority = 4;
constexpr int bufferPollLimitMs = 500;

/** The end of every application of new settings, however it ends: the
    interface unlocked, the progress cleared, the windows refreshed and the
    timers running again. */
class ApplicationFrame
{
public:
    ApplicationFrame (SettingsApplyHost& h, CommandsCls& c, const SettingsStruct& s) : host (h), commands (c), settings (s) {}
    ~ApplicationFrame()
    {
        host.LockUserInterface (false);
        host.SetProgress (0.0);
        host.UpdateMainWindow();
        commands.StartRefreshTimer();
        host.RefreshMainWindow();
        host.StartStateManager (settings.uiRefreshRate);
    }

private:
    SettingsApplyHost& host;
    CommandsCls& commands;
    const SettingsStruct& settings;
};

juce::String describeFailure()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

/** Counts one running application, so that shut-down can wait for it. */
class RunCount
{
public:
    RunCount (std::mutex& m, std::condition_variable& cv, int& count) : lock (m), ended (cv), runs (count)
    {
        const std::lock_guard<std::mutex> g (lock);
        ++runs;
    }
    ~RunCount()
    {
        const std::lock_guard<std::mutex> g (lock);
        --runs;
        ended.notify_all();
    }

private:
    std::mutex& lock;
    std::condition_variable& ended;
    int& runs;
};
}

void CommandsCls::SetMainSettings (const SettingsStruct* previous)
{
    if (settingsStop.load())
        return;
    const RunCount counted (settingsRunLock, settingsRunEnded, settingsRuns);
    applySettingsSteps (*settingsHost.load(), previous);
}

void CommandsCls::startSettingsTasks (SettingsApplyHost& h, NamedTaskGroup& group)
{
    const SettingsApplyHost::StopFlag& stop = settingsStop;
    group.Start ("thrUserDefinedCode", [&h, &stop] { h.LoadUserCommands (stop); });
    group.Start ("thrUserDefinedGen", [&h, &stop] { h.LoadUserGenerators (stop); });
    group.Start ("thrHID", [&h, &stop] { h.LoadDevices (stop); });
    group.Start ("thrShortcuts", [this] { RebuildCommandMaps(); });
    group.Start ("thrProgram", [&h, &stop] { h.PrepareProgram (stop); });
    group.Start ("thrStateManager", [&h, &stop] { h.LoadExpressions (stop); });
}

void CommandsCls::applySettingsSteps (SettingsApplyHost& h, const SettingsStruct* previous)
{
    SettingsStruct& current = host.GetSettings();

    h.StopHid (hidStopWaitMs);
    h.StopViewTimer();
    h.ApplyLookAndFeelColours();
    const SettingsChange::Flags changed = SettingsChange::Compare (previous, current);

    const int32_t device = current.connectionPrimaryDevice;
    h.ConnectController ((device >> 16) & 0xFFFF, device & 0xFFFF, current.connectionPrimarySerial,
                         current.connectionPrimaryIP, current.connectionPrimaryPort);

    const float rotation[3] = { (float) current.ui3DRotationX, (float) current.ui3DRotationY,
                                (float) current.ui3DRotationZ };
    const float scale[3] = { (float) current.ui3DScaleX, (float) current.ui3DScaleY, (float) current.ui3DScaleZ };
    h.ApplyView (rotation, scale, changed.viewChanged || changed.kinematicsChanged);

    if (! (h.IsPythonAvailable() && SettingsChange::SamePythonLibrary (previous, current)))
        h.ReloadPython (juce::String (current.pythonLib));

    const SettingsApplyHost::ToolState tools = h.GetToolState();
    h.ApplyKinematics (current.motionKinematicsId, changed.kinematicsChanged);
    h.ApplyMotion (current);

    {
        const int waitMs = settingsTasksWait.load();
        NamedTaskGroup group (waitMs);
        startSettingsTasks (h, group);
        h.ApplyTitleAndPanels (SettingsChange::WindowTitle (current));
        // No task may read these: they are written while the tasks run.
        SettingsChange::WriteDerivedFields (current);
        // The tasks work on what the steps below and the whole application go
        // on to use (the program, the devices, the command maps, and this
        // object), so every one is joined before the application goes on; a
        // task that takes too long is logged after each wait. At shut-down
        // they are asked to stop through settingsStop.
        while (! group.JoinAll (waitMs))
            host.LogLine ("Settings application: a settings task has not ended within "
                          + juce::String (waitMs) + " ms; still waiting for it");
    }

    if (previous != nullptr)
        h.RestoreToolState (tools);

    if (h.IsControllerInit())
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (bufferPollLimitMs);
        while (! h.IsControllerBufferEmpty() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    h.StartViewTimer (current.ui3DRefresh);
    h.StartHid (hidPriority);
}

bool CommandsCls::StopWorkers (int timeoutMs)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    settingsStop.store (true);
    threadHandler.RequestStop();

    bool settingsEnded = false;
    {
        std::unique_lock<std::mutex> g (settingsRunLock);
        settingsEnded = settingsRunEnded.wait_until (g, limit, [this] { return settingsRuns == 0; });
    }
    if (! settingsEnded)
        host.LogLine ("Shut-down: the settings application has not ended within "
                      + juce::String (timeoutMs) + " ms");

    // A worker that registers after the first request is asked again.
    bool workersEnded = false;
    while (! (workersEnded = threadHandler.GetCount() == 0) && std::chrono::steady_clock::now() < limit)
    {
        threadHandler.RequestStop();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    if (! workersEnded)
        host.LogLine ("Shut-down: " + juce::String (threadHandler.GetCount()) + " worker(s) have not ended within "
                      + juce::String (timeoutMs) + " ms");
    return settingsEnded && workersEnded;
}

void CommandsCls::keepPythonLibrary (const SettingsStruct& previous, SettingsStruct& current, const juce::File& file)
{
    // A library named by a file is code that would run in this process: it
    // is loaded only once the operator enters it in the settings dialog.
    if (std::wcscmp (previous.pythonLib, current.pythonLib) == 0)
        return;
    const juce::String offered (current.pythonLib);
    std::wmemcpy (current.pythonLib, previous.pythonLib, sizeof (current.pythonLib) / sizeof (wchar_t));
    host.LogLine ("Settings file " + file.getFileName() + " names the Python library " + offered
                  + "; it is not loaded: the current library stays until the path is confirmed in the settings dialog");
}

bool CommandsCls::ApplySettingsFile (const juce::File& file, bool notToSave)
{
    if (IsControllerRunning (facts) || ! file.existsAsFile())
        return false;

    SettingsApplyHost& h = *settingsHost.load();
    SettingsStruct& current = host.GetSettings();
    h.LockUserInterface (true);
    h.StopStateManager();
    try
    {
        const ApplicationFrame frame (h, *this, current);
        h.CloseProgram();
        const auto previous = std::make_unique<SettingsStruct> (current);
        // A file that cannot be read leaves the current settings; the rest runs all the same.
        h.ReloadSettingsFile (file);
        current.displaySetX = previous->displaySetX;
        current.displaySetY = previous->displaySetY;
        current.displaySetW = previous->displaySetW;
        current.displaySetH = previous->displaySetH;
        // A settings file never brings a password.
        std::memset (current.password, 0, sizeof (current.password));
        keepPythonLibrary (*previous, current, file);
        current.readOnly = notToSave ? 1 : 0;
        if (! notToSave)
            h.SaveSettingsFile();
        SetMainSettings (previous.get());
    }
    catch (...)
    {
        const juce::String text = "Settings file " + file.getFileName() + " not applied: " + describeFailure();
        host.LogLine (text);
        h.ReportFailure (text);
        return false;
    }
    return true;
}

bool CommandsCls::waitForIdleController (int timeoutMs)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (IsControllerRunning (facts))
    {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

bool CommandsCls::ApplyNewSettings (const SettingsStruct& newRecord, int idleWaitMs)
{
    return ApplySettingsEdit ([&newRecord] (SettingsStruct& s) { s = newRecord; }, idleWaitMs);
}

bool CommandsCls::ApplySettingsEdit (const std::function<void (SettingsStruct&)>& edit, int idleWaitMs)
{
    SettingsApplyHost& h = *settingsHost.load();
    auto fail = [this, &h] (const juce::String& why) {
        const juce::String text = "Settings not applied: " + why;
        host.LogLine (text);
        h.ReportFailure (text);
        return false;
    };

    // Reconnecting the controller and replacing what a run reads must not
    // happen under a running program.
    if (! waitForIdleController (idleWaitMs))
        return fail ("the machine is still running a program");
    if (! h.LockUserInterface (true))
        return fail ("the user interface is locked by another operation");

    SettingsStruct& current = host.GetSettings();
    h.StopStateManager();
    try
    {
        const ApplicationFrame frame (h, *this, current);
        const auto previous = std::make_unique<SettingsStruct> (current);
        edit (current);
        if (! h.SaveSettingsFile())
            host.LogLine ("Settings: the settings file could not be written");
        SetMainSettings (previous.get());
    }
    catch (...)
    {
        return fail (describeFailure());
    }
    return true;
}
