// OK in the settings dialog, driven with real input, changes the main window
// at once as the X server shows it: the title (WM_NAME) from
// the description, "Corvantix" for an empty one, and the title-bar height
// and the icon from the menu's title size. The main form is updated once,
// and a program editor that was open in the middle column comes back there.
#include "SettingsInputFixture.h"
#include "app/Layout_Main.h"
#include "app/MainForm.h"
#include "support/gui/XWindowProperties.h"
#include "widgets/MyTextEditor.h"
#include "windows/Comp_Edit.h"
#include "windows/midtab/Comp_MidTab.h"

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
        savedEmbedEditor = MySettings.uiMidUseForEdit;
    }

    void TearDown() override
    {
        // The next tests of this process start from the settings this one found.
        std::wmemset (MySettings.description, 0, sizeof (MySettings.description) / sizeof (wchar_t));
        std::wcsncpy (MySettings.description, savedDescription.toWideCharPointer(),
                      sizeof (MySettings.description) / sizeof (wchar_t) - 1);
        MySettings.uiMenuSize = savedMenuSize;
        MySettings.uiMenuDlgSize = savedDialogSize;
        MySettings.uiMidUseForEdit = savedEmbedEditor;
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

    /** Runs the message loop until everything posted before the call, and
        what that posts in turn, has run. */
    static bool drainPosted()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] {
            juce::MessageManager::callAsync ([&done] {
                juce::MessageManager::callAsync ([&done] { done = true; });
            });
        });
        return pumpUntil ([&done] { return done; });
    }

    juce::String savedDescription;
    int32_t savedMenuSize = 0, savedDialogSize = 0, savedEmbedEditor = 0;
};

/** Counts the rebuilds of a toolbar: each one deletes the toolbar's items,
    so the deletions of whichever item is first are counted. */
class ToolbarRebuilds : private juce::ComponentListener
{
public:
    explicit ToolbarRebuilds (juce::Toolbar& t) : toolbar (t)
    {
        toolbar.addComponentListener (this);
        watch();
    }
    ~ToolbarRebuilds() override
    {
        toolbar.removeComponentListener (this);
        if (first != nullptr)
            first->removeComponentListener (this);
    }
    int Count() const noexcept { return rebuilds; }

private:
    void watch()
    {
        auto* item = toolbar.getNumItems() > 0 ? toolbar.getItemComponent (0) : nullptr;
        if (item == nullptr || item == first)
            return;
        if (first != nullptr)
            first->removeComponentListener (this);
        first = item;
        first->addComponentListener (this);
    }
    void componentChildrenChanged (juce::Component&) override { watch(); }
    void componentBeingDeleted (juce::Component& c) override
    {
        if (&c != first)
            return;
        ++rebuilds;
        first = nullptr;
    }

    juce::Toolbar& toolbar;
    juce::Component* first = nullptr;
    int rebuilds = 0;
};

juce::Toolbar* firstFilledToolbar (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* toolbar = dynamic_cast<juce::Toolbar*> (child); toolbar != nullptr && toolbar->isShowing() && toolbar->getNumItems() > 0)
            return toolbar;
        if (auto* inner = firstFilledToolbar (*child))
            return inner;
    }
    return nullptr;
}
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

TEST_F (MainWindowApplyInput, OkUpdatesTheMainFormOnce)
{
    auto* toolbar = firstFilledToolbar (*shell->GetMainForm());
    ASSERT_NE (toolbar, nullptr);
    ASSERT_TRUE (drainPosted());
    ToolbarRebuilds rebuilds (*toolbar);
    ASSERT_NO_FATAL_FAILURE (describe ("Profile U"));
    ASSERT_TRUE (drainPosted());
    EXPECT_EQ (rebuilds.Count(), 1) << "updates of the main form after one OK";
}

TEST_F (MainWindowApplyInput, OkShowsTheEditorInTheMiddleColumnWhenItWasOpenThere)
{
    // The profile was saved with the editor open ("displayEditVisible"), and
    // the editor belongs in the middle column ("uiMidUseForEdit").
    struct Case
    {
        int embed, visible;
        bool tab;
    };
    for (const auto c : { Case { 1, 1, true }, Case { 1, 0, false }, Case { 0, 1, false } })
    {
        SCOPED_TRACE (juce::String ("uiMidUseForEdit ") + juce::String (c.embed) + ", displayEditVisible " + juce::String (c.visible));
        auto& midTab = shell->GetMainForm()->GetMidTab();
        int index = -1;
        ASSERT_EQ (midTab.FindTab ("Edit", index), nullptr);
        MySettings.uiMidUseForEdit = c.embed;
        MySettings.displayEditVisible = c.visible;
        // OK applies what was changed: the description is.
        ASSERT_NO_FATAL_FAILURE (describe (juce::String ("Profile E") + juce::String (c.embed) + juce::String (c.visible)));
        if (c.tab)
        {
            EXPECT_TRUE (pumpUntil ([&midTab, &index] { return dynamic_cast<Comp_Edit*> (midTab.FindTab ("Edit", index)) != nullptr; }))
                << "no Edit tab in the middle column";
            EXPECT_EQ (midTab.getCurrentTabIndex(), index) << "the editor's tab is shown";
            EXPECT_EQ (shell->GetMainForm()->GetToolWindows().GetProgramEditor(), nullptr) << "and no editor window";
        }
        else
        {
            ASSERT_TRUE (drainPosted());
            EXPECT_EQ (midTab.FindTab ("Edit", index), nullptr);
        }
        if (auto* tab = midTab.FindTab ("Edit", index))
            midTab.RemoveTab (tab);
        ASSERT_TRUE (drainPosted());
    }
}
