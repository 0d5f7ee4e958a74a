// MainForm: the refresh of every tick of the state manager: the start-up
// checks of the tenth tick, the connection lamp and buffer bar, the running
// program's line and its progress with the remaining time.
#include "app/MainForm.h"

#include "core/NumberUtils.h"
#include "motion/MotionControlBlock.h"
#include "shell/keys/HeldKeys.h"

namespace
{
constexpr int osRoom = 31, cpuRoom = 31, gfxRoom = 95;

template <size_t N>
void storeText (wchar_t (&field)[N], const juce::String& text, int room)
{
    const auto cut = text.substring (0, juce::jmin (room, (int) N - 1));
    const std::wstring wide = cut.toWideCharPointer();
    std::fill (std::begin (field), std::end (field), L'\0');
    std::copy (wide.begin(), wide.end(), field);
}
} // namespace

void MainForm::RefreshUI()
{
    if (startDelay > 0)
    {
        if (--startDelay > 0)
            return;
        runStartUpChecks();
    }
    refreshConnection();
    // A release that went to a window without a key listener of ours (a box
    // that took the focus on the press) is noticed here, so that the key's
    // next press is a press and not taken for its repeat.
    HeldKeys::ForgetReleased();
    // The toolbars follow every change of the run state, whatever made it.
    commands.FollowMachineState();
    followProgramLine();
    followProgress();
    // Both bars read their values here: the program's progress may also be
    // written by a task through GetProgressValue.
    progressBar.Refresh();
    bufferBar.Refresh();
    if (auto cb = MyGlobals.refreshCB.load())
        cb();
}

void MainForm::StoreSystemInformation (SettingsStruct& s, const juce::String& os, const juce::String& cpu, int memoryMb,
                                       const juce::String& gfx)
{
    storeText (s.os, os, osRoom);
    storeText (s.cpu, cpu, cpuRoom);
    s.mem = memoryMb;
    if (gfx.isNotEmpty())
        storeText (s.gfx, gfx, gfxRoom);
}

void MainForm::runStartUpChecks()
{
    if (! MyGlobals.settingsWritable.load())
        MyGlobals.ShowMessageTranslated (2, {}, "There is a problem accessing settings file.");
    if (juce::SystemStats::getNumCpus() < 2)
        MyGlobals.ShowMessageTranslated (2, {}, "Computer with at least dual core CPU is recommended for this software!");

    // No 3D view exists yet, so there is no graphics information to store.
    const auto os = juce::SystemStats::getOperatingSystemName()
                    + (juce::SystemStats::isOperatingSystem64Bit() ? " (64 bit)" : " (32 bit)");
    const auto cpu = juce::SystemStats::getCpuVendor() + " (" + juce::String (juce::SystemStats::getNumCpus()) + ")";
    StoreSystemInformation (MySettings, os, cpu, juce::SystemStats::getMemorySizeInMegabytes(), {});

    auto& machine = MyGlobals.machineState;
    if (machine.IsInit() && ! machine.IsVersionOk())
        MyGlobals.ShowMessageTranslated (2, {}, "Firmware version is not correct!");
}

void MainForm::refreshConnection()
{
    auto& machine = MyGlobals.machineState;
    const bool init = machine.IsInit();
    const int state = ConnectionState (init, IsLocked(), init ? machine.GetBuffUtil() : 0.0, bufferUtil);
    const auto outputs = machine.GetOutput();
    if (outputs != lastOutputs)
        drawnState = -1;
    lastOutputs = outputs;
    statusLeds.RefreshUI();
    const bool versionOk = machine.IsVersionOk();
    const int deviceType = machine.GetDeviceType();
    // A controller that connects brings its own inputs and outputs.
    if (init && deviceType != ioPanelsDeviceType)
    {
        ioPanelsDeviceType = deviceType;
        layout.GetLeft().GetStateTab().RebuildIOPanels();
    }
    if (state == drawnState && versionOk == drawnVersionOk && deviceType == drawnDeviceType)
        return;
    // "S": the simulator, or no real controller.
    connectionLed.SetLabel (deviceType < 2 ? "S" : "");
    if (state == 1)
        versionOk ? connectionLed.SetState (true) : connectionLed.SetWarning();
    else if (state == 2)
        connectionLed.SetState (false);
    else
        connectionLed.SetBlank();
    commands.StartRefreshTimer();
    drawnState = state;
    drawnVersionOk = versionOk;
    drawnDeviceType = deviceType;
}

void MainForm::followProgramLine()
{
    auto& engine = MyGlobals.motionEngine;
    // A code run (a context above the program's) is not the loaded program.
    if (engine.GetContextDepth() >= 1)
        return;
    const int line = engine.GetLastLine();
    if (line == lastLine)
        return;
    lastLine = line;
    if (line < 0)
        return;
    highestLine = juce::jmax (highestLine, line);
    progressActive = true;
    // The listing follows the run without moving the slider or the marker.
    layout.GetRight().GetGCodeView().SelectRowNoSimUpdateASync (line);
    if (auto cb = MyGlobals.lineNumCB.load())
        cb (line + 1);
}

juce::String MainForm::ProgressText (double seconds, int loop, int loops)
{
    if (! (seconds > 0.0))
        return {};
    auto text = Corvantix::FormatDuration (juce::RelativeTime (seconds));
    if (loops >= 2)
        text << " " << loop << "/" << loops;
    return text;
}

void MainForm::followProgress()
{
    const bool running = MyGlobals.motionEngine.GetState() == MotionControlBlock::stateRunning
                         && IsControllerRunning (commandHost);
    if (running)
    {
        progressActive = true;
        if (! progressTextShown)
        {
            progress = MyGlobals.program.GetProgress (highestLine, timeToEnd, currentLoop, loopCount);
            const auto text = ProgressText (timeToEnd, currentLoop, loopCount);
            if (text != progressBarText)
            {
                progressBarText = text;
                progressBar.SetText (text);
            }
        }
        return;
    }
    if (! progressActive)
        return;
    progress = 0.0;
    progressActive = false;
    progressBarText = {};
    progressBar.SetText ({});
    progressTextShown = false;
    timeToEnd = 0.0;
    highestLine = -1;
    currentLoop = loopCount = 0;
    if (auto cb = MyGlobals.lineNumCB.load())
        cb (-1);
}
