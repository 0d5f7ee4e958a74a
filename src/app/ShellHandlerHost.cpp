/*
 * Gives the command handlers the main form through a set of adapters that SetMainForm makes and
 * drops together. Without a form the adapters are null and the methods that need it return false,
 * whereas messages, the about box and the browser do not look at it. Questions depend on
 * SetCommands instead: AskOkCancel chooses its kind of box by whether both the table and the facts
 * are set.
 */
#include "app/ShellHandlerHost.h"

#include "app/MainForm.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "shell/Splash.h"
#include "windows/Comp_GCode.h"

// The adapters hold references to the form, so null must be passed before the form is deleted.
void ShellHandlerHost::SetMainForm (MainForm* form, juce::DocumentWindow* mainWindow)
{
    mainForm = form;
    listing.reset (form != nullptr ? new ShellListing (*form) : nullptr);
    panels.reset (form != nullptr ? new ShellPanels (*form) : nullptr);
    view3d.reset (form != nullptr ? new ShellView3D (form->GetLayout().GetMid().GetView3D()) : nullptr);
    dialogs.reset (form != nullptr ? new ShellDialogs (*form) : nullptr);
    // This adapter needs both objects: a form without its window leaves GetMainWindow null.
    window.reset (form != nullptr && mainWindow != nullptr ? new ShellMainWindow (*form, *mainWindow) : nullptr);
}

bool ShellHandlerHost::SetUILock (bool lock) { return MyGlobals.SetLock (lock); }

bool ShellHandlerHost::GetListingMarks (ListingMarks& marks)
{
    if (mainForm == nullptr)
        return false;
    const auto& listing = mainForm->GetLayout().GetRight().GetGCodeView();
    marks.selectedRow = listing.GetSelectedRow();
    marks.firstBookmark = listing.GetFirstBookmark();
    marks.lastBookmark = listing.GetLastBookmark();
    return true;
}

bool ShellHandlerHost::OpenSettings()
{
    return mainForm != nullptr && mainForm->OpenSettingsWindow();
}

juce::ModifierKeys ShellHandlerHost::GetModifierKeysNow()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

void ShellHandlerHost::ShowMessage (int icon, const juce::String& title, const juce::String& text)
{
    MyGlobals.ShowMessage (icon, title, text);
}

bool ShellHandlerHost::AskOkCancel (const juce::String& title, const juce::String& text)
{
    auto ask = [&] (juce::AlertWindow& window) {
        window.addButton (MyGlobals.Translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton (MyGlobals.Translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // Any result other than the 1 of the OK button counts as a refusal.
        return window.runModalLoop() == 1;
    };
    if (commands != nullptr && facts != nullptr)
    {
        // Emergency Stop, Stop and Pause still act while the question is open.
        SafetyModalWindow<juce::AlertWindow> window (*commands, *facts, title, text, juce::MessageBoxIconType::QuestionIcon);
        return ask (window);
    }
    OwnedModalBox<juce::AlertWindow> window (title, text, juce::MessageBoxIconType::QuestionIcon);
    return ask (window);
}

bool ShellHandlerHost::ShowLog()
{
    return mainForm != nullptr && mainForm->ShowLog();
}

void ShellHandlerHost::ShowAbout()
{
    Splash::Show (Splash::aboutSeconds);
}

bool ShellHandlerHost::OpenInBrowser (const juce::URL& address)
{
    // isRunning reaps an opener that has ended.
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& p) { return ! p->isRunning(); }),
                   openers.end());
    auto opener = std::make_unique<juce::ChildProcess>();
    // True means only that the opener was started; how it ends is not looked at.
    if (! opener->start (juce::StringArray { "xdg-open", address.toString (true) }, 0))
        return false;
    // Kept until a later call finds the process ended, since reaping it needs the object.
    openers.push_back (std::move (opener));
    return true;
}
