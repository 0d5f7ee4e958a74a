// The main form's refresh: nothing before the tenth tick, then the checks
// and the host program's refresh callback on every tick; the texts it
// stores and shows.
#include "commands/GlobalCommandHost.h"
#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"
#include "app/MainForm.h"
#include "support/gui/LookFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <iterator>

namespace
{
// The refresh callback is a plain function pointer and cannot capture anything, so its counter has
// to live outside the test.
std::atomic<int> refreshCalls { 0 };
void countRefresh() { ++refreshCalls; }

// The host is declared before the commands, which are constructed with it.
class MainFormTest : public CorvantixTest::LookFixture
{
protected:
    GlobalCommandHost host { MyGlobals };
    CommandsCls commands { host, host };
};
} // namespace

TEST_F (MainFormTest, TheRefreshStartsAtTheTenthTick)
{
    MyGlobals.settingsWritable.store (true);
    MainForm form (commands, host);
    // Reset after the form is built, so that only the calls from the ticks below are counted.
    refreshCalls = 0;
    MyGlobals.refreshCB.store (&countRefresh);
    // Zero serves as a marker: the checks store a memory size above zero, so any other value shows
    // that they have run.
    MySettings.mem = 0;
    for (int tick = 1; tick <= 9; ++tick)
        form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 0);
    EXPECT_EQ (MySettings.mem, 0) << "no checks before the tenth tick";
    form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 1);
    EXPECT_GT (MySettings.mem, 0) << "the checks store the system information";
    EXPECT_TRUE (juce::String (MySettings.os).endsWith ("bit)"));
    // The marker is set again; a second run of the checks would overwrite it.
    MySettings.mem = 0;
    form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 2);
    EXPECT_EQ (MySettings.mem, 0) << "the checks run once";
    // The pointer is global and outlives this test, so it is removed before other forms refresh.
    MyGlobals.refreshCB.store (nullptr);
    EXPECT_FALSE (form.IsProgressActive()) << "no run, no progress";
}

TEST_F (MainFormTest, SystemInformationIsCutToItsRoom)
{
    // Works on a copy, so the global settings keep their texts.
    SettingsStruct s = MySettings;
    // 120 characters, more than either field takes: 31 remain for the system and 95 for the
    // graphics.
    const juce::String longText = juce::String::repeatedString ("abcdefghij", 12);
    MainForm::StoreSystemInformation (s, longText, "Vendor (8)", 16000, longText);
    EXPECT_EQ (juce::String (s.os), longText.substring (0, 31));
    EXPECT_EQ (juce::String (s.cpu), "Vendor (8)");
    EXPECT_EQ (s.mem, 16000);
    EXPECT_EQ (juce::String (s.gfx), longText.substring (0, 95));
    // The empty graphics text is the case under test. The short "os" must also replace the 31
    // characters stored before without leaving a rest of them.
    MainForm::StoreSystemInformation (s, "os", "cpu", 1, {});
    EXPECT_EQ (juce::String (s.gfx), longText.substring (0, 95)) << "without a 3D view the graphics text stays";
    EXPECT_EQ (juce::String (s.os), "os");
}

TEST_F (MainFormTest, TheProgressTextShowsTheRemainingTimeAndTheLoop)
{
    // The expected text comes from the same formatter, so the test does not depend on how 75
    // seconds are written.
    const auto time = Corvantix::FormatDuration (juce::RelativeTime (75.0));
    EXPECT_EQ (MainForm::ProgressText (0.0, 0, 0), "");
    // Without remaining time the text is empty, even when a loop count is given.
    EXPECT_EQ (MainForm::ProgressText (-3.0, 1, 4), "");
    // A single loop is not worth a count; "2/3" appears only when there are several.
    EXPECT_EQ (MainForm::ProgressText (75.0, 1, 1), time);
    EXPECT_EQ (MainForm::ProgressText (75.0, 2, 3), time + " 2/3");
}

TEST_F (MainFormTest, OnlyASingleDraggedFileIsTaken)
{
    MainForm form (commands, host);
    EXPECT_TRUE (form.isInterestedInFileDrag ({ "/tmp/a.nc" }));
    EXPECT_FALSE (form.isInterestedInFileDrag ({ "/tmp/a.nc", "/tmp/b.nc" }));
    EXPECT_FALSE (form.isInterestedInFileDrag ({}));
}

TEST_F (MainFormTest, StatusLedsStandBeforeTheStatusTextAndFollowTheSettings)
{
    // Copied as a string, because the array in the settings is overwritten below and restored from
    // this at the end.
    const juce::String saved (MySettings.uiStateStatusLEDs);
    MainForm form (commands, host);
    form.setSize (1000, 600);
    Comp_ValueIOCustom* leds = nullptr;
    for (auto* c : form.getChildren())
        if (c->getName() == "StatusLEDs")
            leds = dynamic_cast<Comp_ValueIOCustom*> (c);
    ASSERT_NE (leds, nullptr);
    EXPECT_EQ (leds->GetRowLamps().size(), 2u) << "the default row \"SL,LM\"";
    EXPECT_EQ (leds->getX(), 44);
    EXPECT_GT (leds->getWidth(), 0);
    const juce::Label* text = nullptr;
    // Keeps the last label among the children, so this finds the status text only as long as no
    // other label is added to the form after it.
    for (auto* c : form.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            text = l;
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getX(), leds->getRight()) << "the text begins where the lamp row ends";

    // One less than the array's size leaves its last element alone, so a text that fills the room
    // still ends with the terminator.
    std::wcsncpy (MySettings.uiStateStatusLEDs, L"SL,LM,,ES", std::size (MySettings.uiStateStatusLEDs) - 1);
    // The form takes up the changed row only here; the text must then move along with the new
    // right edge of the lamps.
    form.UpdateSettings();
    EXPECT_EQ (text->getX(), leds->getRight());
    EXPECT_GE (leds->GetRowLamps().size(), 3u);
    std::wcsncpy (MySettings.uiStateStatusLEDs, saved.toWideCharPointer(), std::size (MySettings.uiStateStatusLEDs) - 1);
}

#include "app/ShellHandlerWindows.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "windows/Comp_FindString.h"
#include "windows/Comp_GCode.h"
#include "windows/dialogs/Comp_Points.h"

namespace
{
/** The content of the window that is modal now, as its dialog type. */
template <typename Dialog>
Dialog* modalDialog()
{
    // Each cast passes null on, so the result is nullptr when nothing is modal or when the modal
    // window holds another dialog.
    auto* window = dynamic_cast<MyDocumentWindow*> (juce::Component::getCurrentlyModalComponent());
    auto* form = window != nullptr ? dynamic_cast<Form_Comp*> (window->GetContent()) : nullptr;
    return form != nullptr ? dynamic_cast<Dialog*> (form->GetContent()) : nullptr;
}
} // namespace

TEST_F (MainFormTest, TheFindAndPointsDialogsOpenThroughTheCommandsInterface)
{
    MainForm form (commands, host);
    ShellDialogs dialogs (form);
    // Collects the results in order, which also shows that each dialog reports exactly once.
    std::vector<bool> ends;
    ASSERT_TRUE (dialogs.ShowFind ([&] (bool confirmed) { ends.push_back (confirmed); }));
    EXPECT_FALSE (dialogs.ShowFind ({})) << "one at a time";
    auto* find = modalDialog<Comp_FindString>();
    ASSERT_NE (find, nullptr);
    find->GetTextBox().SetText ("G1");
    find->buttonClicked (&find->GetOkButton());
    // The result arrives through the message loop, so it has to run before ends is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (ends, std::vector<bool> { true });
    EXPECT_EQ (form.GetLayout().GetRight().GetGCodeView().GetFindText(), "G1");

    ASSERT_TRUE (dialogs.ShowFind ([&] (bool confirmed) { ends.push_back (confirmed); }));
    // The first dialog has closed, so its pointer is stale and the new one must be fetched.
    find = modalDialog<Comp_FindString>();
    ASSERT_NE (find, nullptr);
    find->buttonClicked (&find->GetCancelButton());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (ends, (std::vector<bool> { true, false }));

    // Program/Points asks for transformation window 5: the points dialog.
    ASSERT_TRUE (dialogs.ShowTransformWindow (5));
    // This window is not modal, so modalDialog() would not find it; it is looked up by its kind.
    auto* window = form.GetToolWindows().GetWindow (ToolWindows::Kind::transform);
    ASSERT_NE (window, nullptr);
    auto* content = dynamic_cast<Form_Comp*> (window->GetContent());
    ASSERT_NE (content, nullptr);
    EXPECT_NE (dynamic_cast<Comp_Points*> (content->GetContent()), nullptr);
    EXPECT_FALSE (window->isCurrentlyModal()) << "shown without blocking";
    window->CloseWithResult (0);
    // Lets the closing finish while the form still exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
