/*
 * Shows the settings form in a modal window and applies accepted edits in the background. The form
 * works on a private copy and leaves its edits in a shared slot; the modal callback picks them up
 * when the window closes and starts the worker. One worker exists at a time, and its end is
 * signalled through workerRunning under workerLock.
 */
#include "settingsdialog/SettingsDialog.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsFields.h"
#include "shell/gfx/MyDocumentWindow.h"

SettingsDialog::SettingsDialog (SettingsDialogHost& h) : host (h) {}

SettingsDialog::~SettingsDialog()
{
    // Must come first: the modal callback holds a weak pointer to alive and returns when it has
    // expired, so closing the window below cannot lead it into a destroyed object.
    alive.reset();
    if (auto* w = window.getComponent())
        w->CloseWithResult (1);
    joinWorker();
}

Form_Settings* SettingsDialog::GetForm() const noexcept
{
    auto* w = window.getComponent();
    return w != nullptr ? dynamic_cast<Form_Settings*> (w->GetContent()) : nullptr;
}

bool SettingsDialog::Open (const Options& options)
{
    if (auto* open = window.getComponent())
    {
        open->toFront (true);
        return false;
    }
    // The copy lives as long as the window; the callback owns it afterwards.
    auto copy = std::make_shared<SettingsStruct> (host.GetLiveSettings());
    auto* form = new Form_Settings (copy.get(), host);
    // The outer pointer is the slot shared by the form's handler and the modal callback. The inner
    // one stays null until edits are accepted, so OK without edits starts no worker.
    auto accepted = std::make_shared<std::shared_ptr<const SettingsEdits>>();
    form->onAccepted = [accepted] (const SettingsEdits& edits) { *accepted = std::make_shared<SettingsEdits> (edits); };

    auto* w = new MyDocumentWindow (form, false, true, false, false, options.width, options.height, false);
    w->setName ("Settings");
    w->setResizeLimits (785, 400, 10000, 10000);
    if (options.centreX >= 0 && options.centreY >= 0)
        w->setCentrePosition (options.centreX, options.centreY);
    // Keys that no widget takes (Escape, the safety commands' keys) reach the dialog.
    w->addKeyListener (form);
    window = w;
    w->setVisible (true);
    form->grabKeyboardFocus();

    std::weak_ptr<bool> self = alive;
    w->enterModalState (true, juce::ModalCallbackFunction::create (
                                  [this, self, copy, accepted, onClosed = options.onClosed,
                                   onApplied = options.onApplied] (int result) {
                                      if (self.expired())
                                          return;
                                      if (result == 2 && *accepted != nullptr)
                                          startApply (*accepted, onApplied);
                                      if (onClosed)
                                          onClosed (result);
                                  }));
    return true;
}

void SettingsDialog::startApply (std::shared_ptr<const SettingsEdits> edits, std::function<void (bool)> onApplied)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous worker
    // is joined first.
    joinWorker();
    {
        // Raised before the thread starts, so a WaitForApply right after this call cannot miss the
        // work.
        const std::lock_guard<std::mutex> g (workerLock);
        workerRunning = true;
    }
    worker = std::thread ([this, edits, onApplied] {
        bool applied = false;
        // An exception leaving the thread function would end the program; here it counts as not
        // applied.
        try
        {
            applied = host.ApplyEdits (*edits);
        }
        catch (...)
        {
            applied = false;
        }
        if (onApplied)
            onApplied (applied);
        // Cleared only after onApplied has returned, so WaitForApply covers the callback as well.
        const std::lock_guard<std::mutex> g (workerLock);
        workerRunning = false;
        workerEnded.notify_all();
    });
}

bool SettingsDialog::WaitForApply (int timeoutMs)
{
    std::unique_lock<std::mutex> g (workerLock);
    return workerEnded.wait_for (g, std::chrono::milliseconds (timeoutMs), [this] { return ! workerRunning; });
}

void SettingsDialog::joinWorker()
{
    if (! worker.joinable())
        return;
    while (! WaitForApply (applyWaitMs))
        host.Log ("|!The settings are still being applied after " + juce::String (applyWaitMs) + " ms; still waiting");
    worker.join();
}
