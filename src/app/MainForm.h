#pragma once

#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"
#include "globals/UIState.h"
#include "panels/Comp_ValueIOCustom.h"
#include "app/Layout_Main.h"
#include "app/LockOverlay.h"
#include "app/ToolWindows.h"
#include "widgets/Comp_LED.h"
#include "widgets/MyProgressStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/** The content of the main window: the main layout on top and the status
    strip below it (status text, program progress, controller buffer), with a
    transparent cover that blocks the mouse while the user interface is
    locked. It serves the global object's user-interface calls, which may come
    from any thread: off the message thread they post copies of their
    arguments and return at once. */
class MainForm : public juce::Component,
                 public juce::FileDragAndDropTarget,
                 public UIState,
                 public MyGlobalsCls::UIHost
{
public:
    MainForm (CommandsCls& commands, CommandStateSource& facts);
    CommandsCls& GetCommands() noexcept { return commands; }
    CommandStateSource& GetFacts() noexcept { return commandHost; }
    ~MainForm() override;

    void resized() override;
    void RefreshUI() override;

    // A single file dropped on the form is opened like File/Open.
    bool isInterestedInFileDrag (const juce::StringArray& files) override { return files.size() == 1; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    Layout_Main& GetLayout() noexcept { return layout; }

    // The tool windows beside the main window (at most one of each kind).
    ToolWindows& GetToolWindows() noexcept { return toolWindows; }
    bool OpenSettingsWindow() { return toolWindows.OpenSettingsWindow(); }
    /** The program editor with the loaded program's text: a tab "Edit" of
        the middle tab area when "uiMidUseForEdit" is set (an existing one is
        selected), else a window of its own. */
    bool ShowEditor();
    bool IsEditorShown();
    /** The log window: a tab "Log" of the middle tab area when "uiMidUseForLog"
        is set (an existing one is selected), else a window of its own (one at
        a time). */
    bool ShowLog();
    /** The MDI line (at the bottom of the G-code view). */
    Comp_MDI& GetMDI() noexcept { return layout.GetRight().GetMDIPanel().GetMDI(); }
    Comp_MidTab& GetMidTab() noexcept { return layout.GetMid().GetMidTab(); }
    bool ShowScriptEditor (CommandID command, int mCode, int oCode, const juce::File* userFile)
    {
        return toolWindows.ShowScriptEditor (command, mCode, oCode, userFile);
    }
    bool ShowToolTable() { return toolWindows.ShowToolTable(); }
    bool ShowCoordinateSystems() { return toolWindows.ShowCoordinateSystems(); }
    bool ShowTransformWindow (int kind) { return toolWindows.ShowTransformWindow (kind); }
    bool IsAnyWindowOpen() const { return toolWindows.IsAnyWindowOpen(); }
    bool IsModalWindowOpen() const { return toolWindows.IsModalWindowOpen(); }

    /** The hint bubble at (x, y) of the form, on the side placement allows,
        for 1.5 s or until a click. */
    void ShowBubbleMessage (const juce::String& text, int x, int y, int placement);
    /** The last text shown in the bubble. */
    const juce::String& GetBubbleText() const noexcept { return bubbleText; }
    static constexpr int bubbleShownMs = 1500;
    /** Re-applies the settings: the form's layout, the toolbars and the bar positions. */
    void UpdateSettings();
    void RefreshToolbars (int command);

    void ShowPanelLeft (bool visible);
    void ShowPanel3D (bool visible);
    void ShowPanelUtilities (bool visible);
    void ShowPanelRight (bool visible);
    bool IsLocked() const noexcept { return lockOverlay.isVisible(); }
    juce::String GetStatusText() const { return statusText.getText(); }
    juce::String GetProgressText() const { return progressBarText; }

    // MyGlobalsCls::UIHost
    /** Any thread, with the log lock held: the output window posts its update. */
    void LogUpdated() override { layout.GetMid().GetMidTab().UpdateTab (0); }
    void SetLockOverlay (bool locked) override { SetLock (locked); }
    bool IsModalBusy() override { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }
    void SetStatusText (const juce::String& text, juce::WaitableEvent* done) override;
    void SetProgressText (const juce::String& text) override;
    void SetProgress (double value) override;
    double* GetProgressValue() override { return &progress; }
    void RefreshMainWindow() override;

    void SetLock (bool lock);

    /** The connection state the LED shows (0 no controller, 1 idle, 2 busy)
        and the buffer bar's value for it; buffer keeps its value where the
        state leaves it unchanged. */
    static int ConnectionState (bool controllerInit, bool locked, double bufferUtil, double& buffer);
    const Comp_LED& GetConnectionLed() const noexcept { return connectionLed; }

    /** The system information texts as the start-up checks store them
        (cut to the room the settings record keeps). */
    static void StoreSystemInformation (SettingsStruct& s, const juce::String& os, const juce::String& cpu, int memoryMb,
                                        const juce::String& gfx);
    /** The progress bar's text: the remaining time, and the loop when there are two or more. */
    static juce::String ProgressText (double timeToEnd, int currentLoop, int loopCount);

    // The program run the form follows (for tests and the programming interface).
    double GetTimeToEnd() const noexcept { return timeToEnd; }
    int GetCurrentLoop() const noexcept { return currentLoop; }
    int GetLoopCount() const noexcept { return loopCount; }
    bool IsProgressActive() const noexcept { return progressActive; }

private:
    void applyMidVisibility();
    void runStartUpChecks();
    void refreshConnection();
    void applyStatusLeds();
    void applyConnectionLed();
    void followProgramLine();
    void followProgress();

    CommandsCls& commands;
    CommandStateSource& commandHost;
    bool constructed = false;
    LockOverlay lockOverlay;
    juce::CriticalSection lockSection;
    Layout_Main layout;
    juce::Label statusText;
    double progress = 0.0;
    bool progressTextShown = false;
    juce::String progressBarText;
    MyProgressStrip progressBar { progress };
    double bufferUtil = 0.0;
    MyProgressStrip bufferBar { bufferUtil };
    Comp_LED connectionLed;
    Comp_ValueIOCustom statusLeds;
    juce::BubbleMessageComponent bubble { 500 };
    ToolWindows toolWindows;
    juce::String bubbleText;

    // Ticks 1 to 9 of the refresh do nothing; the tenth runs the start-up checks.
    int startDelay = 10;
    int lastLine = -1, highestLine = -1;
    bool progressActive = false;
    double timeToEnd = 0.0;
    int currentLoop = 0, loopCount = 0;

    // What the LED last showed; -1 forces a redraw.
    int drawnState = -1;
    bool drawnVersionOk = false;
    int drawnDeviceType = -1;
    int ioPanelsDeviceType = -1;   ///< the controller kind the I/O window was built for; -1 none
    uint32_t lastOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainForm)
};
