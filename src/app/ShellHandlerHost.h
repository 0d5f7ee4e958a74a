#pragma once

#include "app/ShellHandlerWindows.h"
#include "handlers/HandlerHost.h"

#include <memory>
#include <vector>

class CommandStateSource;
class CommandsCls;
class MainForm;

/** The main form and the windows as the command handlers reach them. Without
    a main form (before the window is made and after it is gone) there is no
    listing to give marks and no dialog to open. Message thread. */
class ShellHandlerHost final : public HandlerHost
{
public:
    /** The form (and its window) the handlers steer; null drops them. */
    void SetMainForm (MainForm* form, juce::DocumentWindow* window = nullptr);
    /** The table whose safety commands pass the host's questions; null: none pass. */
    void SetCommands (CommandsCls* table, CommandStateSource* machineFacts) noexcept
    {
        commands = table;
        facts = machineFacts;
    }

    bool GetListingMarks (ListingMarks& marks) override;
    juce::ModifierKeys GetModifierKeysNow() override;
    bool OpenSettings() override;
    void ShowMessage (int icon, const juce::String& title, const juce::String& text) override;
    bool AskOkCancel (const juce::String& title, const juce::String& text) override;
    bool ShowLog() override;
    void ShowAbout() override;
    /** Through the desktop's opener, the address as one argument: no shell sees it. */
    bool OpenInBrowser (const juce::URL& address) override;

    ProgramListing* GetListing() override { return listing.get(); }
    View3D* GetView3D() override { return view3d.get(); }
    OperatorPanels* GetPanels() override { return panels.get(); }
    MainWindowControl* GetMainWindow() override { return window.get(); }
    HandlerDialogs* GetDialogs() override { return dialogs.get(); }
    bool SetUILock (bool lock) override;

private:
    MainForm* mainForm = nullptr;
    CommandsCls* commands = nullptr;
    CommandStateSource* facts = nullptr;
    std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    std::unique_ptr<ShellListing> listing;
    std::unique_ptr<ShellPanels> panels;
    std::unique_ptr<ShellView3D> view3d;
    std::unique_ptr<ShellMainWindow> window;
    std::unique_ptr<ShellDialogs> dialogs;
};
