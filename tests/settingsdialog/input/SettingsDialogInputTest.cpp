// The settings dialog driven with real input on the X server: opened from
// the main window's File menu, its pages walked by clicks, a value typed,
// OK, and the value found in the live record, in the settings file and in
// the dialog opened again; Escape and the close button end it. Applying a
// page of the interface changes what the main window shows.
#include "SettingsInputFixture.h"
#include "app/ShellLifecycle.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsPageList.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/TempFolder.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace SettingsInput;

// Each test opens the dialog through the File menu and waits for a condition by running the
// message loop, so a slow display only delays it. The first one follows a number from the text box
// into the form's own settings copy, and on OK into MySettings and the file. The other two check
// that the close button leaves nothing locked, and that edits made on six interface pages show up
// in the rendered main window once ok() has returned.
TEST_F (SettingsDialogInput, FromTheMenuEditAValueOkAndFindItAgain)
{
    openFromTheMenu();
    ASSERT_NE (form(), nullptr);
    // Walk every page with clicks (the Connection page scans nothing: both discoveries are off).
    const int pages = SettingsPageList::getPageList().size();
    for (int row = 0; row < pages; ++row)
    {
        clickRow (row);
        ASSERT_NE (form()->GetCurrentPage(), nullptr);
    }

    // The walk above ends on the last page, so this row has to be clicked again. It is also the
    // row that the reopened dialog is expected to select.
    clickRow (rowOf ("Set/Machine Info"));
    auto* slider = form()->GetCurrentPage()->Find<MySlider> ("fsSpindleMax");
    ASSERT_NE (slider, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*slider->GetTextBox()));
    ASSERT_TRUE (XDo::Type ("18500"));
    ASSERT_TRUE (XDo::Key ("Return"));
    // Return only puts the key in the queue. The form's copy changes when the message loop handles
    // it, hence the wait before the live record is compared.
    ASSERT_TRUE (pumpUntil ([this] { return form()->GetSettings()->fsSpindleMax == 18500.0; }));
    EXPECT_NE (MySettings.fsSpindleMax, 18500.0) << "nothing reaches the live record before OK";

    // ok() returns once the window is gone, the settings worker has finished and the lock is
    // released, so the record and the file can be read right after it. A fatal assertion inside a
    // helper leaves only the helper, so the macro is needed to stop the test too.
    ASSERT_NO_FATAL_FAILURE (ok());
    EXPECT_EQ (MySettings.fsSpindleMax, 18500.0);
    EXPECT_TRUE (MyGlobals.GetSettingsFile().loadFileAsString().contains ("18500")) << MyGlobals.GetSettingsFile().getFullPathName();

    openFromTheMenu();
    EXPECT_EQ (form()->GetPageList().getSelectedRow(), rowOf ("Set/Machine Info")) << "it opens where it was left";
    EXPECT_EQ (form()->GetCurrentPage()->Find<MySlider> ("fsSpindleMax")->GetValue(), 18500.0);

    // Escape ends it without applying anything.
    const auto fileBefore = MyGlobals.GetSettingsFile().loadFileAsString();
    // The key goes to whatever holds the keyboard focus, so the form takes it first.
    form()->grabKeyboardFocus();
    XDo::Pump (100);
    ASSERT_TRUE (XDo::Key ("Escape"));
    ASSERT_TRUE (pumpUntil ([this] { return settingsWindow() == nullptr; }));
    EXPECT_EQ (MyGlobals.GetSettingsFile().loadFileAsString(), fileBefore);
}

TEST_F (SettingsDialogInput, TheCloseButtonEndsTheDialog)
{
    openFromTheMenu();
    ASSERT_NE (settingsWindow(), nullptr);
    auto* close = settingsWindow()->getCloseButton();
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*close));
    ASSERT_TRUE (pumpUntil ([this] { return settingsWindow() == nullptr; }));
    EXPECT_FALSE (MyGlobals.IsLocked());
}

TEST_F (SettingsDialogInput, ApplyingAnInterfacePageChangesTheMainWindowAtOnce)
{
    using Edit = std::function<void (Form_SettingsBase&)>;
    // The handler takes a signed number, so an opaque colour arrives negative: 0xffff00ff becomes
    // -65281 with the same bits.
    const auto colour = [] (const char* key, uint32_t argb) -> Edit {
        return [key, argb] (Form_SettingsBase& page) { page.ValueChangedInt (page.FindWidget (key), (int32_t) argb); };
    };
    const auto choose = [] (const char* key, int index) -> Edit {
        return [key, index] (Form_SettingsBase& page) {
            auto* toggles = page.Find<MyRadioButton> (key);
            page.ToggleChanged (toggles, index, 1, toggles->GetCount());
        };
    };
    const auto number = [] (const char* key, double value) -> Edit {
        return [key, value] (Form_SettingsBase& page) { page.ValueChangedDouble (page.FindWidget (key), value); };
    };
    struct Case
    {
        const char* page;
        Edit edit;
    };
    const Case cases[] = {
        { "Set/User Interface:Toolbars", colour ("uiToolbarColorBack", 0xffff00ffu) },
        { "Set/User Interface:Position", colour ("uiPositionColorBack", 0xff00ff00u) },
        { "Set/User Interface:State", colour ("uiStateColorBack", 0xff0000ffu) },
        { "Set/User Interface:Jog", choose ("uiJogPanel", 0) },
        { "Set/User Interface:Speed", choose ("uiSpeedPanel", 0) },
        { "Set/User Interface", number ("uiGap", 20) },
    };
    auto& window = *shell->GetMainWindow();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        XDo::Pump (200);
        // The settings are not put back between cases, so the reference image is taken anew each
        // time and already shows the earlier changes.
        const auto before = CorvantixTest::RenderComponent (window);
        openFromTheMenu();
        ASSERT_NE (form(), nullptr);
        clickRow (rowOf (c.page));
        c.edit (*form()->GetCurrentPage());
        // Without a recorded edit OK would have nothing to apply, and the image comparison would
        // fail for a misleading reason.
        ASSERT_FALSE (form()->GetEdits().IsEmpty());
        ASSERT_NO_FATAL_FAILURE (ok());
        XDo::Pump (300);
        const auto after = CorvantixTest::RenderComponent (window);
        EXPECT_GT (CorvantixTest::CountDifferentPixels (before, after, 8), 200) << "the main window looks the same";
    }
}
