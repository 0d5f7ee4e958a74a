#pragma once

// The main window with its menu and the settings dialog opened from it, for
// the tests that drive the dialog with real input.
#include "input/XDo.h"
#include "app/ShellLifecycle.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsPageList.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "support/gui/input/MainWindowFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace SettingsInput
{
inline constexpr int commandSettings = 224;

inline bool pumpUntil (const std::function<bool()>& done, int limitMs = 15000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

/** The item of an open popup menu whose accessible title is text, or null. */
inline juce::Component* findMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            for (auto* child : window->getChildren())
                if (auto* handler = child->getAccessibilityHandler())
                    if (handler->getTitle() == text && child->isShowing())
                        return child;
    return nullptr;
}

inline int rowOf (const char* title)
{
    const auto& list = SettingsPageList::getPageList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->titlePath == title)
            return i;
    return -1;
}

class SettingsDialogInput : public CorvantixTest::MainWindowFixture
{
protected:
    SettingsDialogInput() : MainWindowFixture (Options().At ({ 40, 40, 1000, 700 }).Profile ("Input").Started()) {}

    /** The dialog opens on its first page, with no controller to scan for. */
    void SetUpSettings() override
    {
        MySettings.settingsPageNumber = 0;
        MySettings.connectionTypeUSB = 0;
        MySettings.connectionTypeNetwork = 0;
    }

    MyDocumentWindow* settingsWindow() { return shell->GetMainForm()->GetToolWindows().GetWindow (ToolWindows::Kind::settings); }
    Form_Settings* form() { return settingsWindow() != nullptr ? dynamic_cast<Form_Settings*> (settingsWindow()->GetContent()) : nullptr; }

    /** File, then "Settings ...", clicked. */
    void openFromTheMenu()
    {
        shell->GetCommands().UpdateCommandStates (commandSettings, commandSettings);
        juce::MenuBarComponent* bar = nullptr;
        for (auto* child : shell->GetMainWindow()->getChildren())
            if (auto* b = dynamic_cast<juce::MenuBarComponent*> (child))
                bar = b;
        ASSERT_NE (bar, nullptr);
        ASSERT_TRUE (XDo::Click (*bar, { 20, bar->getHeight() / 2 }));
        ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Settings ...") != nullptr; }));
        ASSERT_TRUE (XDo::ClickCentre (*findMenuItem ("Settings ...")));
        ASSERT_TRUE (pumpUntil ([this] { return form() != nullptr && settingsWindow()->isShowing(); }));
        XDo::Pump (200);
    }

    /** OK clicked: the dialog goes, the settings are applied and the interface is unlocked again. */
    void ok()
    {
        ASSERT_TRUE (XDo::ClickCentre (form()->GetOkButton()));
        ASSERT_TRUE (pumpUntil ([this] { return settingsWindow() == nullptr; }));
        ASSERT_TRUE (shell->GetMainForm()->GetToolWindows().WaitForSettingsWorker (10000));
        ASSERT_TRUE (pumpUntil ([] { return ! MyGlobals.IsLocked(); }));
    }

    void clickRow (int row)
    {
        auto& list = form()->GetPageList();
        // The list is longer than its box: the row is scrolled into view first.
        list.scrollToEnsureRowIsOnscreen (row);
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Click (list, list.getRowPosition (row, true).getCentre()));
        ASSERT_TRUE (pumpUntil ([&list, row] { return list.getSelectedRow() == row; }));
    }

};

/** The dialog's pages driven with real input: a page opened from the menu,
    a number typed into a slider, a box clicked, OK with the settings applied
    and the dialog closed with Escape. */
class SettingsPageInput : public SettingsDialogInput
{
protected:
    Form_SettingsBase& page() { return *form()->GetCurrentPage(); }

    void openOn (const char* title)
    {
        openFromTheMenu();
        ASSERT_NE (form(), nullptr);
        clickRow (rowOf (title));
    }

    void type (const juce::String& widget, const juce::String& text)
    {
        auto* slider = page().Find<MySlider> (widget);
        ASSERT_NE (slider, nullptr) << widget;
        ASSERT_TRUE (XDo::ClickCentre (*slider->GetTextBox()));
        ASSERT_TRUE (XDo::Type (text));
        ASSERT_TRUE (XDo::Key ("Return"));
        XDo::Pump (100);
    }

    void clickToggle (const juce::String& widget, int index)
    {
        auto* box = page().Find<MyRadioButton> (widget);
        ASSERT_NE (box, nullptr) << widget;
        ASSERT_TRUE (XDo::ClickCentre (*box->GetButton (index)));
        XDo::Pump (100);
    }

    void close()
    {
        form()->grabKeyboardFocus();
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Key ("Escape"));
        ASSERT_TRUE (pumpUntil ([this] { return settingsWindow() == nullptr; }));
    }
};

} // namespace SettingsInput
