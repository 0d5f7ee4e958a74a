#pragma once

#include "settingsdialog/SettingsFields.h"
#include "settingsdialog/ShortcutList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Form_SettingsBase;
class SettingsDialogHost;

/** The content of the settings window: the registered pages listed on the
    left, the selected page in a scrolling viewport on the right, OK and
    Cancel at the bottom right.

    The dialog works on a copy of the settings record that its caller owns;
    pages edit only that copy. Beside it the dialog keeps the shortcut list
    (the Shortcuts page edits it) and a snapshot of the kinematics kinds'
    parameter values (the kinematics page edits it). Only one page exists at
    a time: it is created when its row is selected and deleted when another
    is. The page number is the one field of the live record the dialog
    writes while open.

    OK finds what was edited: the fields that differ between the record as
    the dialog opened and the copy (SettingsEdits), the shortcuts and the
    kinematics values. Nothing edited: the window closes and nothing is
    written. While the machine runs a program, a command or a jog, edits are
    refused with a message and the dialog stays open. Otherwise it writes
    "Keys.txt" with the command table when the shortcuts changed (a failed
    write keeps the shortcuts in force and says so), the kinematics values,
    hands the edits to onAccepted and closes the window with 2. Cancel (1),
    Escape and the window's close button (0) drop everything. A key bound to
    Emergency Stop, Stop or Pause runs that command from the dialog as it
    does from the main window. Message thread only. */
class Form_Settings : public juce::Component,
                      public juce::ListBoxModel,
                      public juce::Button::Listener,
                      public juce::KeyListener
{
public:
    /** One registered kinematics kind's parameter values. */
    struct KinematicsParamsEntry
    {
        int id = 0;
        juce::Array<double> values;
    };

    Form_Settings (SettingsStruct* copy, SettingsDialogHost& host);
    ~Form_Settings() override;

    SettingsStruct* GetSettings() const noexcept { return settings; }
    SettingsDialogHost& GetHost() const noexcept { return host; }
    /** 0 while open, 1 after Cancel, 2 after OK. */
    int GetResult() const noexcept { return result; }

    int GetShortcutCount() const noexcept { return shortcuts.GetCount(); }
    ShortcutEntry* GetShortcut (int index) noexcept { return shortcuts.Get (index); }
    ShortcutList& GetShortcutList() noexcept { return shortcuts; }

    void GetKinematicsParams (int kinematicsId, juce::Array<double>& values) const;
    void SetKinematicsParams (int kinematicsId, const juce::Array<double>& values);
    /** Writes the snapshot into the kinematics registry. */
    void ApplyKinematicsParams();

    /** The General page's new password, hashed only on OK: the copy never
        holds the password itself. An empty text removes the password. */
    void SetPendingPassword (const juce::String& typed);
    bool HasPendingPassword() const noexcept { return passwordPending; }
    const juce::String& GetPendingPassword() const noexcept { return pendingPassword; }

    /** Runs with the edited fields when OK closes the dialog with changes. */
    std::function<void (const SettingsEdits& edits)> onAccepted;

    Form_SettingsBase* GetCurrentPage() const noexcept { return currentPage.get(); }
    juce::ListBox& GetPageList() noexcept { return pageList; }
    juce::Viewport& GetViewport() noexcept { return viewport; }
    juce::TextButton& GetOkButton() noexcept { return okButton; }
    juce::TextButton& GetCancelButton() noexcept { return cancelButton; }

    /** The fields that OK would apply now (password not yet hashed). */
    SettingsEdits GetEdits() const;
    /** OK and Cancel as their buttons do. */
    void PressOk();
    void PressCancel();

    // juce::Component
    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key) override;
    // juce::KeyListener (the window's keys that no widget took)
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button*) override;

    /** Width of the page list. */
    static constexpr int listWidth = 180;

private:
    void showPage (int row);
    void closeWith (int code);
    bool kinematicsChanged() const;
    bool hashPendingPassword();

    SettingsDialogHost& host;
    int result = 0;
    juce::Viewport viewport;
    juce::ListBox pageList;
    std::unique_ptr<Form_SettingsBase> currentPage;
    juce::TextButton okButton, cancelButton;
    SettingsStruct* settings;
    /** The record as the dialog opened, to tell what was edited. */
    const std::unique_ptr<SettingsStruct> original;
    ShortcutList shortcuts;
    std::vector<KinematicsParamsEntry> kinematics, kinematicsAtOpen;
    juce::String pendingPassword;
    bool passwordPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Form_Settings)
};
