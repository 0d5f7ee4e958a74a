#pragma once

#include "engine/MotionEngineDialogs.h"
#include "shell/engine/MotionEngineDlg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The motion engine's dialogs as plain framework windows: the alert is a
    MotionEngineDlg, the custom dialog an alert window with one field per
    item (numbers as text editors, choices as combo boxes, labels and
    pictures). Every request is posted to the message thread and the windows
    run modally there without blocking it; the result goes back to the
    engine's listener when a window closes. The safety commands' keys act
    from inside both windows (BoxKeys).

    The object must outlive the message loop's handling of what it posted:
    the shell owns it for the life of the application. */
class MotionEngineDialogWindows : public MotionEngineDialogs
{
public:
    MotionEngineDialogWindows();
    ~MotionEngineDialogWindows() override;

    /** Components that still take mouse events while one of these windows
        is modal (the toolbar's safety buttons); none when empty. Set before
        the first window opens. */
    using PassThrough = std::function<bool (const juce::Component*)>;
    void SetModalPassThrough (PassThrough test) { passThrough = std::move (test); }

    void SetListener (Listener* newListener) override;
    void ShowAlert (Icon icon, const juce::String& title, const juce::String& text) override;
    void UpdateAlert (const juce::String& text) override;
    void ShowCustom (const CustomDialog& dialog) override;
    void PressButtons (bool ok, bool cancel, juce::WaitableEvent* done) override;
    void CloseAll() override;
    void CloseCustom() override;

private:
    void showAlertNow (Icon icon, const juce::String& title, const juce::String& text);
    void showCustomNow (const CustomDialog& dialog);
    void alertFinished (int result);
    void customFinished (int result);
    void pressNow (bool ok, bool cancel);

    std::atomic<Listener*> listener { nullptr };
    // Message thread only.
    PassThrough passThrough;
    std::unique_ptr<MotionEngineDlg> alert;
    std::unique_ptr<juce::AlertWindow> custom;
    CustomDialog customShown;
    /** The pictures of the open custom dialog (the window does not own them). */
    std::vector<std::unique_ptr<juce::Component>> customParts;
    std::shared_ptr<bool> alive;
};
