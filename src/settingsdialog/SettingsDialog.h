#pragma once

#include "shell/gfx/MyDocumentWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Form_Settings;
class SettingsDialogHost;
class SettingsEdits;
struct SettingsStruct;

/** The one way into the settings dialog: Open shows Form_Settings on a copy
    of the live settings record in a modal MyDocumentWindow and returns at
    once. When the window closes, the end callback runs on the message thread
    with its result (2 OK, 1 Cancel, 0 the window's close button or Escape
    as Cancel: 1). After an OK with edits the edited fields are applied on a
    worker thread of this object (SettingsDialogHost::ApplyEdits: the
    interface locked, the fields replaced in the live record, saved, applied,
    unlocked), then the applied callback runs on that worker.

    The password prompt and the window's size belong to the caller (the main
    form asks before it opens the dialog). The worker is joined before the
    next application and when the object goes; a wait that takes long is
    logged and waited again, never abandoned. Message thread, except the
    applied callback. */
class SettingsDialog
{
public:
    explicit SettingsDialog (SettingsDialogHost& host);
    ~SettingsDialog();

    SettingsDialog (const SettingsDialog&) = delete;
    SettingsDialog& operator= (const SettingsDialog&) = delete;

    struct Options
    {
        int width = 780, height = 600;
        /** Centre of the window on the screen; negative for the display's centre. */
        int centreX = -1, centreY = -1;
        /** When the window closes, with its result; message thread. */
        std::function<void (int result)> onClosed;
        /** After edits were applied, with whether they were; on the worker. */
        std::function<void (bool applied)> onApplied;
    };

    /** Opens the dialog; false when it is open already (it is brought to the front). */
    bool Open (const Options& options);
    bool IsOpen() const noexcept { return window != nullptr; }
    MyDocumentWindow* GetWindow() const noexcept { return window.getComponent(); }
    Form_Settings* GetForm() const noexcept;

    /** Waits at most timeoutMs for an application still running; false on a time-out. */
    bool WaitForApply (int timeoutMs);

    /** How long the destructor waits at a time before it logs and waits on. */
    static constexpr int applyWaitMs = 30000;

private:
    void startApply (std::shared_ptr<const SettingsEdits> edits, std::function<void (bool)> onApplied);
    void joinWorker();

    SettingsDialogHost& host;
    juce::Component::SafePointer<MyDocumentWindow> window;
    std::thread worker;
    mutable std::mutex workerLock;
    std::condition_variable workerEnded;
    bool workerRunning = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
