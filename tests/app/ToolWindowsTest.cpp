// The tool windows beside the main window: one of each kind, the settings
// password asked once, the settings window's size, and the geometry each
// window leaves in its settings keys.
#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "globals/MyGlobalsCls.h"
#include "settings/SettingsPassword.h"
#include "app/EmptyToolContent.h"
#include "app/ToolWindows.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/LookFixture.h"

#include <gtest/gtest.h>

namespace
{
// Holds the tool windows with a scripted password prompt. A test sets typedPassword and
// promptAccepted before it opens the settings, and prompts counts how often the user would have
// been asked.
class ToolWindowsTest : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        windows = std::make_unique<ToolWindows> (commands);
        windows->SetPasswordPrompt ([this] (juce::String& typed) {
            ++prompts;
            typed = typedPassword;
            return promptAccepted;
        });
    }
    void TearDown() override
    {
        // The windows go first and the loop then runs for 20 ms, so that messages posted while
        // they close are handled before the base fixture takes its part down.
        windows.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        LookFixture::TearDown();
    }

    // Closes a window by its result and runs the loop, so that work posted by the closing is done
    // before the test looks at the settings or opens the next window. A failed ASSERT leaves this
    // helper but not the test that called it.
    void closeWindow (ToolWindows::Kind kind)
    {
        auto* w = windows->GetWindow (kind);
        ASSERT_NE (w, nullptr);
        w->CloseWithResult (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // The order matters: commands refers to host, and windows refers to commands. Members are
    // destroyed in reverse, so none of them outlives what it refers to.
    GlobalCommandHost host { MyGlobals };
    CommandsCls commands { host, host };
    std::unique_ptr<ToolWindows> windows;
    int prompts = 0;
    juce::String typedPassword;
    bool promptAccepted = true;
};
} // namespace

// Width and height are settled separately. A width that is too small becomes 780 and one that is
// too large becomes 4096. A height that is missing or taller than the display is replaced by a
// default chosen by the display's height; one that is merely small is raised to 400.
TEST (ToolWindowSize, SettingsWindowSizeFromTheStoredSizeAndTheDisplay)
{
    struct Case
    {
        int storedW, storedH, display, width, height;
    };
    // Stored 5000 x 300 on 1080 gives 4096 x 400, as both values are brought to their limits.
    // Stored 500 x 2000 gives 780 x 750: the width is too narrow, and the height exceeds 1080, so
    // the default for that display is used. The defaults fall with the display: 750, 600, 480 and
    // 400.
    const Case cases[] = {
        { 0, 0, 1080, 780, 750 },     // nothing stored
        { 500, 2000, 1080, 780, 750 },// too narrow; taller than the display: the default height
        { 900, 700, 1080, 900, 700 },
        { 5000, 300, 1080, 4096, 400 },
        { -1, 0, 700, 780, 600 },
        { 0, 0, 550, 780, 480 },
        { 0, 0, 480, 780, 400 },
        { 0, 0, 0, 780, 400 },        // no display counts as 480
    };
    for (const auto& c : cases)
        EXPECT_EQ (ToolWindows::SettingsWindowSize (c.storedW, c.storedH, c.display), juce::Point<int> (c.width, c.height))
            << c.storedW << " x " << c.storedH << " on " << c.display;
}

TEST_F (ToolWindowsTest, ThePasswordIsAskedOnceAndAWrongOneOpensNothing)
{
    juce::String hash;
    ASSERT_TRUE (SettingsPassword::Hash ("sesame", hash, 1000));
    const std::wstring wide = hash.toWideCharPointer();
    // When the hash is shorter than 159 characters, wcsncpy fills the rest with zeros, so the text
    // is terminated and nothing of an earlier password follows it.
    std::wcsncpy (MySettings.password, wide.c_str(), 159);
    // The unlocked state lives in the shared settings, so it is cleared here; otherwise an earlier
    // unlock could open the window without a prompt.
    MySettings.settingsUnlocked = 0;

    typedPassword = "open";
    EXPECT_FALSE (windows->OpenSettingsWindow());
    // The text is now correct but the prompt reports a cancel, so its return value must decide
    // before the password is compared.
    promptAccepted = false;
    typedPassword = "sesame";
    EXPECT_FALSE (windows->OpenSettingsWindow()) << "cancelled";
    EXPECT_EQ (windows->GetWindow (ToolWindows::Kind::settings), nullptr);
    EXPECT_EQ (prompts, 2);

    promptAccepted = true;
    EXPECT_TRUE (windows->OpenSettingsWindow());
    // Opening the settings again while they are open succeeds and asks nothing; the count of 3
    // below covers this call too.
    EXPECT_TRUE (windows->OpenSettingsWindow()) << "already open";
    EXPECT_TRUE (windows->IsModalWindowOpen());
    closeWindow (ToolWindows::Kind::settings);
    EXPECT_TRUE (windows->OpenSettingsWindow());
    // Two failed attempts and one good one make 3. The reopening after the close adds no prompt.
    EXPECT_EQ (prompts, 3) << "a correct password is remembered";
    closeWindow (ToolWindows::Kind::settings);

    // An empty first character means that no password is set. The unlocked state is cleared as
    // well, so that it cannot be the reason the window opens.
    MySettings.password[0] = 0;
    MySettings.settingsUnlocked = 0;
    EXPECT_TRUE (windows->OpenSettingsWindow());
    EXPECT_EQ (prompts, 3) << "no password, no prompt";
}

TEST_F (ToolWindowsTest, OneWindowOfAKindAndTheSettingsOnlyAlone)
{
    MySettings.password[0] = 0;
    EXPECT_TRUE (windows->ShowToolTable());
    auto* first = windows->GetWindow (ToolWindows::Kind::toolTable);
    EXPECT_FALSE (windows->ShowToolTable());
    EXPECT_EQ (windows->GetWindow (ToolWindows::Kind::toolTable), first) << "the first window stays";
    EXPECT_TRUE (first->isCurrentlyModal());
    // The settings need the other tool windows closed, and the tool table is still open here.
    EXPECT_FALSE (windows->OpenSettingsWindow()) << "another tool window is open";
    EXPECT_TRUE (windows->IsAnyWindowOpen());

    // Kinds run from 0 to 6; numbers outside that range are refused before a window is made.
    EXPECT_FALSE (windows->ShowTransformWindow (8));
    EXPECT_FALSE (windows->ShowTransformWindow (-1));
    EXPECT_TRUE (windows->ShowTransformWindow (6));
    // The transformations share the one Kind::transform, so while the warp window (6) is open, the
    // shift window (1) cannot open.
    EXPECT_FALSE (windows->ShowTransformWindow (1));
    EXPECT_TRUE (windows->IsModalWindowOpen()) << "a warp window is modal";
    closeWindow (ToolWindows::Kind::transform);
    closeWindow (ToolWindows::Kind::toolTable);
    EXPECT_FALSE (windows->IsAnyWindowOpen());

    MySettings.uiMidUseForEdit = 1;
    EXPECT_FALSE (windows->ShowEditor()) << "tab mode needs the middle column's tab area";
    MySettings.uiMidUseForEdit = 0;
    EXPECT_TRUE (windows->ShowEditor());
    EXPECT_TRUE (windows->IsEditorShown());
    // The editor answers true when it is already shown, unlike the tool table and the log, where
    // false means that the first window stays.
    EXPECT_TRUE (windows->ShowEditor()) << "shown again: the same window";
    EXPECT_TRUE (windows->ShowLog());
    EXPECT_FALSE (windows->ShowLog()) << "a log window exists";
}

TEST_F (ToolWindowsTest, EachTransformationKindOpensItsDialog)
{
    // The Program commands open these by kind; none may be an empty stand-in.
    const char* const names[] = { "Transformation", "Shift", "Scale", "Rotate", "Mirror", "Points", "Warp" };
    for (int kind = 0; kind < 7; ++kind)
    {
        SCOPED_TRACE (names[kind]);
        ASSERT_TRUE (windows->ShowTransformWindow (kind));
        auto* window = windows->GetWindow (ToolWindows::Kind::transform);
        ASSERT_NE (window, nullptr);
        // The window holds a Form_Comp, and the dialog itself is the content of that form, so the
        // check goes two levels down.
        auto* form = dynamic_cast<Form_Comp*> (window->GetContent());
        ASSERT_NE (form, nullptr);
        ASSERT_NE (form->GetContent(), nullptr);
        // An EmptyToolContent would satisfy the null check above, so it is ruled out by type.
        EXPECT_EQ (dynamic_cast<EmptyToolContent*> (form->GetContent()), nullptr);
        EXPECT_EQ (form->GetContent()->getName(), juce::String (names[kind]));
        // The window must be gone before the next round, or ShowTransformWindow would refuse the
        // next kind.
        closeWindow (ToolWindows::Kind::transform);
    }
}

TEST_F (ToolWindowsTest, AClosedWindowLeavesItsCentreAndSizeAndReopensThere)
{
    MySettings.displayLogX = MySettings.displayLogY = -1;
    MySettings.displayLogW = 500;
    MySettings.displayLogH = 300;
    ASSERT_TRUE (windows->ShowLog());
    auto* log = windows->GetWindow (ToolWindows::Kind::log);
    // Differs from the stored 500 x 300, so the values found after closing can come only from the
    // window as it was last placed.
    log->setBounds (100, 120, 600, 400);
    // Read back from the window, since it may adjust the bounds it was given. If it takes them as
    // they are, the stored place is the centre: 100 + 600 / 2 = 400 and 120 + 400 / 2 = 320.
    const auto b = log->getScreenBounds();
    closeWindow (ToolWindows::Kind::log);
    EXPECT_EQ (MySettings.displayLogX, b.getX() + b.getWidth() / 2);
    EXPECT_EQ (MySettings.displayLogY, b.getY() + b.getHeight() / 2);
    EXPECT_EQ (MySettings.displayLogW, b.getWidth());
    EXPECT_EQ (MySettings.displayLogH, b.getHeight());

    ASSERT_TRUE (windows->ShowLog());
    EXPECT_EQ (windows->GetWindow (ToolWindows::Kind::log)->getScreenBounds().getCentre(), b.getCentre());
}

TEST_F (ToolWindowsTest, ACancelledSettingsDialogChangesOnlyItsOwnGeometry)
{
    MySettings.password[0] = 0;
    MySettings.displaySetW = 500;
    MySettings.displaySetH = 0;
    const auto before = MySettings.uiGap;
    ASSERT_TRUE (windows->OpenSettingsWindow());
    // 500 is too narrow, so the window opens 780 wide, and that width is stored on opening, before
    // anything is accepted.
    EXPECT_EQ (MySettings.displaySetW, 780) << "the size used is written back";
    closeWindow (ToolWindows::Kind::settings);
    EXPECT_GE (MySettings.displaySetX, 0) << "its place is kept";
    EXPECT_EQ (MySettings.uiGap, before);
    // With a limit of 0 the call can succeed only if no worker is still applying settings, and a
    // cancelled dialog starts none.
    EXPECT_TRUE (windows->WaitForSettingsWorker (0)) << "nothing applied";
}
