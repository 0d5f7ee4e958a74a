// The main form's refresh: nothing before the tenth tick, then the checks
// and the host program's refresh callback on every tick; the texts it
// stores and shows.
#include "commands/GlobalCommandHost.h"
#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"
#include "shell/app/MainForm.h"
#include "support/gui/LookFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <iterator>

namespace
{
// The refresh callback is a plain function without captured state, so its count has to live at
// file scope. The test resets it before use.
std::atomic<int> refreshCalls { 0 };
void countRefresh() { ++refreshCalls; }

class MainFormTest : public CorvantixTest::LookFixture
{
protected:
    // Must stay above commands, which is built from it: members are constructed in the order of
    // their declaration.
    GlobalCommandHost host { MyGlobals };
    CommandsCls commands { host, host };
};
} // namespace

TEST_F (MainFormTest, TheRefreshStartsAtTheTenthTick)
{
    MyGlobals.settingsWritable.store (true);
    MainForm form (commands, host);
    refreshCalls = 0;
    MyGlobals.refreshCB.store (&countRefresh);
    // Zero serves as a marker. The checks store a positive size, so a zero after nine ticks means
    // they have not run; clearing it again after the tenth shows that the eleventh does not repeat
    // them.
    MySettings.mem = 0;
    for (int tick = 1; tick <= 9; ++tick)
        form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 0);
    EXPECT_EQ (MySettings.mem, 0) << "no checks before the tenth tick";
    form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 1);
    EXPECT_GT (MySettings.mem, 0) << "the checks store the system information";
    EXPECT_TRUE (juce::String (MySettings.os).endsWith ("bit)"));
    MySettings.mem = 0;
    form.RefreshUI();
    EXPECT_EQ (refreshCalls.load(), 2);
    EXPECT_EQ (MySettings.mem, 0) << "the checks run once";
    // MyGlobals outlives this test, so the callback is taken out again before another form's
    // refresh can call it.
    MyGlobals.refreshCB.store (nullptr);
    EXPECT_FALSE (form.IsProgressActive()) << "no run, no progress";
}

TEST_F (MainFormTest, SystemInformationIsCutToItsRoom)
{
    // Works on a copy, so the shared settings keep their values.
    SettingsStruct s = MySettings;
    // 120 characters, more than the 31 kept for os and the 95 kept for gfx, so both must be cut.
    const juce::String longText = juce::String::repeatedString ("abcdefghij", 12);
    MainForm::StoreSystemInformation (s, longText, "Vendor (8)", 16000, longText);
    EXPECT_EQ (juce::String (s.os), longText.substring (0, 31));
    EXPECT_EQ (juce::String (s.cpu), "Vendor (8)");
    EXPECT_EQ (s.mem, 16000);
    EXPECT_EQ (juce::String (s.gfx), longText.substring (0, 95));
    // An empty graphics text leaves gfx alone while the other fields are overwritten. The short
    // "os" must also end properly, or the tail of the longer text would show behind it.
    MainForm::StoreSystemInformation (s, "os", "cpu", 1, {});
    EXPECT_EQ (juce::String (s.gfx), longText.substring (0, 95)) << "without a 3D view the graphics text stays";
    EXPECT_EQ (juce::String (s.os), "os");
}

TEST_F (MainFormTest, TheProgressTextShowsTheRemainingTimeAndTheLoop)
{
    // Made with the program's own formatter, so the test does not depend on how a duration is
    // written.
    const auto time = Corvantix::FormatDuration (juce::RelativeTime (75.0));
    EXPECT_EQ (MainForm::ProgressText (0.0, 0, 0), "");
    // Without time left the text is empty, even inside a loop. The count appears only for more
    // than one pass: 1 of 1 gives the time alone.
    EXPECT_EQ (MainForm::ProgressText (-3.0, 1, 4), "");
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
    // Written back at the end, since MySettings is shared with other tests.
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
    // There is no break, so the last label among the children is the one taken.
    for (auto* c : form.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            text = l;
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getX(), leds->getRight()) << "the text begins where the lamp row ends";

    // The count leaves out the last element, because wcsncpy adds no terminator when the source
    // fills the count. The new row has an empty third field between its named lamps.
    std::wcsncpy (MySettings.uiStateStatusLEDs, L"SL,LM,,ES", std::size (MySettings.uiStateStatusLEDs) - 1);
    form.UpdateSettings();
    // No setSize comes in between, so UpdateSettings itself must lay out the row and the text
    // again.
    EXPECT_EQ (text->getX(), leds->getRight());
    EXPECT_GE (leds->GetRowLamps().size(), 3u);
    std::wcsncpy (MySettings.uiStateStatusLEDs, saved.toWideCharPointer(), std::size (MySettings.uiStateStatusLEDs) - 1);
}
