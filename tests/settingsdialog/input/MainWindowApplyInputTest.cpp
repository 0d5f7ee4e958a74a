// OK in the settings dialog, driven with real input, changes the main window
// at once as the X server shows it: the title (WM_NAME) from
// the description, "Corvantix" for an empty one, and the title-bar height
// and the icon from the menu's title size.
#include "SettingsInputFixture.h"
#include "support/gui/XWindowProperties.h"
#include "widgets/MyTextEditor.h"

#include <cwchar>

using namespace SettingsInput;

namespace
{
class MainWindowApplyInput : public SettingsPageInput
{
protected:
    void SetUp() override
    {
        SettingsPageInput::SetUp();
        savedDescription = juce::String (MySettings.description);
        savedMenuSize = MySettings.uiMenuSize;
        savedDialogSize = MySettings.uiMenuDlgSize;
    }

    void TearDown() override
    {
        // The next tests of this process start from the settings this one found.
        std::wmemset (MySettings.description, 0, sizeof (MySettings.description) / sizeof (wchar_t));
        std::wcsncpy (MySettings.description, savedDescription.toWideCharPointer(),
                      sizeof (MySettings.description) / sizeof (wchar_t) - 1);
        MySettings.uiMenuSize = savedMenuSize;
        MySettings.uiMenuDlgSize = savedDialogSize;
        SettingsPageInput::TearDown();
    }

    unsigned long nativeWindow() { return (unsigned long) (juce::pointer_sized_uint) shell->GetMainWindow()->getWindowHandle(); }

    /** The main window's title as the X server holds it (WM_NAME). */
    juce::String title() { return juce::String::fromUTF8 (XWindowProperties::ReadName (nativeWindow()).c_str()); }

    /** The General page's description replaced by text, then OK. */
    void describe (const juce::String& text)
    {
        ASSERT_NO_FATAL_FAILURE (openOn ("Set/General"));
        auto* field = page().Find<MyTextEditor> ("description");
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (XDo::ClickCentre (*field));
        ASSERT_TRUE (XDo::Key ("ctrl+a"));
        ASSERT_TRUE (XDo::Key ("BackSpace"));
        if (text.isNotEmpty())
            ASSERT_TRUE (XDo::Type (text));
        ASSERT_TRUE (pumpUntil ([this, text] { return juce::String (form()->GetSettings()->description) == text; }));
        ASSERT_NO_FATAL_FAILURE (ok());
    }

    juce::String savedDescription;
    int32_t savedMenuSize = 0, savedDialogSize = 0;
};
} // namespace

TEST_F (MainWindowApplyInput, OkGivesTheMainWindowItsTitleAtOnce)
{
    ASSERT_NE (title(), "Profile T");
    ASSERT_NO_FATAL_FAILURE (describe ("Profile T"));
    EXPECT_TRUE (pumpUntil ([this] { return title() == "Profile T"; })) << title();
    EXPECT_EQ (shell->GetMainWindow()->getName(), "Profile T");

    ASSERT_NO_FATAL_FAILURE (describe ({}));
    EXPECT_TRUE (pumpUntil ([this] { return title() == "Corvantix"; }))
        << "an empty description gives the program's name: " << title();
}

TEST_F (MainWindowApplyInput, ASettingsFileAppliedGivesTheMainWindowItsTitle)
{
    // A profile's settings file that names another description, as File > Open applies it.
    const auto setDescription = [] (const wchar_t* text) {
        std::wmemset (MySettings.description, 0, sizeof (MySettings.description) / sizeof (wchar_t));
        std::wcsncpy (MySettings.description, text, sizeof (MySettings.description) / sizeof (wchar_t) - 1);
    };
    setDescription (L"Profile F");
    ASSERT_TRUE (MyGlobals.SaveSettingsFile());
    const auto other = profiles.Folder().getChildFile ("Other.settings");
    ASSERT_TRUE (MyGlobals.GetSettingsFile().copyFileTo (other));
    setDescription (L"");
    ASSERT_TRUE (MyGlobals.SaveSettingsFile());
    shell->GetMainWindow()->UpdateSettings();
    ASSERT_TRUE (pumpUntil ([this] { return title() == "Corvantix"; })) << title();

    ASSERT_TRUE (shell->GetCommands().ApplySettingsFile (other, false));
    EXPECT_TRUE (pumpUntil ([this] { return title() == "Profile F"; })) << title();
}

TEST_F (MainWindowApplyInput, OkGivesTheMainWindowTheNewTitleBarHeightAndIcon)
{
    auto& window = *shell->GetMainWindow();
    const int size = MySettings.uiMenuSize == 40 ? 32 : 40;
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/User Interface:Menu"));
    ASSERT_NO_FATAL_FAILURE (type ("uiMenuSize", juce::String (size)));
    ASSERT_TRUE (pumpUntil ([this, size] { return form()->GetSettings()->uiMenuSize == size; }));
    ASSERT_NO_FATAL_FAILURE (ok());

    EXPECT_TRUE (pumpUntil ([&window, size] { return window.getTitleBarHeight() == size; })) << window.getTitleBarHeight();
    EXPECT_EQ (window.GetMenuBarBounds().getHeight(), size - 2) << "the menu bar fills the new title bar";
    // The icon is drawn at three quarters of the title size.
    int width = 0, height = 0;
    EXPECT_TRUE (pumpUntil ([&] {
        return XWindowProperties::ReadIconSize (nativeWindow(), width, height) && width == size * 3 / 4;
    })) << "_NET_WM_ICON is " << width << " x " << height;
    EXPECT_EQ (height, size * 3 / 4);
}
