/*
 * Opens the settings dialog over a test host and drives it the way an operator would. A title path
 * is turned into a list row, selecting the row brings up the page, and waiting means running the
 * message loop until a condition holds or time runs out. open must come before show and
 * pressOkAndWait, because both reach through the dialog it creates.
 */
#pragma once

#include "DialogTestHost.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsDialog.h"
#include "settingsdialog/SettingsPageList.h"

#include <functional>
#include <memory>

namespace CorvantixTest
{
/** The row of the page list that shows the page of that title path; -1 for none. */
inline int rowOf (const char* title)
{
    const auto& list = SettingsPageList::getPageList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->titlePath == title)
            return i;
    return -1;
}

/** The settings dialog over a test host, opened and driven through its own interface. */
class SettingsDialogTest : public LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        host = std::make_unique<DialogTestHost>();
    }

    void TearDown() override
    {
        /* The dialog was built over *host, so it is destroyed first. */
        dialog.reset();
        pumpUntil ([] { return true; }, 50);
        host.reset();
        LookFixture::TearDown();
    }

    Form_Settings& open()
    {
        dialog = std::make_unique<SettingsDialog> (*host);
        SettingsDialog::Options options;
        options.onClosed = [this] (int r) { closedWith = r; };
        EXPECT_TRUE (dialog->Open (options));
        /* A value of 0 or more means closed, so -1 makes pressOkAndWait wait for this dialog and
           not for an earlier one of the same test. */
        closedWith = -1;
        return *dialog->GetForm();
    }

    Form_SettingsBase& show (const char* title)
    {
        const int row = rowOf (title);
        EXPECT_GE (row, 0) << title;
        dialog->GetForm()->GetPageList().selectRow (row);
        return *dialog->GetForm()->GetCurrentPage();
    }

    static bool pumpUntil (const std::function<bool()>& done, int limitMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        /* The condition is asked before the clock, so one that already holds succeeds even with a
           limit of 0. */
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    /** OK, then the window's end and the application, if any. */
    void pressOkAndWait()
    {
        dialog->GetForm()->PressOk();
        EXPECT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
        EXPECT_TRUE (dialog->WaitForApply (5000));
    }

    std::unique_ptr<DialogTestHost> host;
    std::unique_ptr<SettingsDialog> dialog;
    int closedWith = -1;
};

}
