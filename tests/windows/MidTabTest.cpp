// The middle tab area: the output tab first and for good, tabs added once,
// found by name from tab 1 on, removed (also by the window itself, from its
// own button) with the tab before selected, and the content's size from its
// preferred height.
#include "support/gui/LookFixture.h"
#include "widgets/Comp_Base.h"
#include "windows/log/Comp_Log.h"
#include "windows/midtab/Comp_MidTab.h"
#include "windows/output/Comp_Output.h"

#include <gtest/gtest.h>

namespace
{
// A content window whose preferred height each test picks: a positive number asks for that many
// pixels, and -1 lets the tab area decide, so the window fills it.
class Tall : public Comp_Base
{
public:
    Tall (const juce::String& name, int h) : Comp_Base (frameNone), height (h) { setName (name); }
    juce::String GetTitle() const override { return getName(); }
    int GetPreferredHeight() override { return height; }

private:
    int height;
};

class MidTab : public CorvantixTest::LookFixture
{
protected:
    // The flag is raised before setSize because a resize lays nothing out while it is false, as
    // the end of the content size test shows.
    void SetUp() override
    {
        LookFixture::SetUp();
        MyGlobals.initialised.store (true);
        area.setSize (500, 300);
        area.CreateDefaultTabs();
    }

    // The flag is global, so it is lowered again for the tests that follow.
    void TearDown() override
    {
        MyGlobals.initialised.store (false);
        LookFixture::TearDown();
    }

    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    Comp_MidTab area;
};
} // namespace

TEST_F (MidTab, TheOutputTabComesFirstAndStays)
{
    ASSERT_EQ (area.GetTabCount(), 1);
    auto* output = dynamic_cast<Comp_Output*> (area.GetContent (0));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (area.GetOutput(), output);
    area.CreateDefaultTabs();
    EXPECT_EQ (area.GetTabCount(), 1) << "a second call adds nothing";

    // 7 is an index that a search over one tab cannot give, so the -1 below proves that FindTab
    // writes the index on a miss too.
    int index = 7;
    EXPECT_EQ (area.FindTab ("Output", index), nullptr);
    EXPECT_EQ (index, -1) << "the search starts at tab 1";
    area.RemoveTab (output);
    EXPECT_EQ (area.GetTabCount(), 1) << "the output tab is never removed";
}

TEST_F (MidTab, TabsAreAddedOnceAndRemovingSelectsTheOneBefore)
{
    // The windows are created with new because the tab area takes them over: a removed one is
    // deleted by the area, not by the test.
    auto* a = new Tall ("Edit", -1);
    auto* b = new Tall ("Log", -1);
    EXPECT_EQ (area.AddTab (a), 1);
    EXPECT_EQ (area.AddTab (b), 2);
    EXPECT_EQ (area.GetCurrentTab(), 2);
    EXPECT_EQ (MySettings.displayMidTab, 2);
    EXPECT_EQ (area.AddTab (a), 1) << "a window that is a tab already is only selected";
    EXPECT_EQ (area.GetTabCount(), 3);
    EXPECT_EQ (area.GetCurrentTab(), 1);

    int index = -1;
    EXPECT_EQ (area.FindTab ("Log", index), b);
    EXPECT_EQ (index, 2);
    area.SelectTab (2);
    // A SafePointer turns null when its component is deleted, so the check after the pump does not
    // touch freed memory.
    juce::Component::SafePointer<juce::Component> gone (b);
    area.RemoveTab (b);
    EXPECT_EQ (area.GetTabCount(), 2);
    EXPECT_EQ (area.GetCurrentTab(), 1) << "the tab before the removed one";
    pump();
    EXPECT_EQ (gone, nullptr) << "the window is deleted once the message loop ran";

    // This window lives on the stack, so RemoveTab must leave a component that is not one of its
    // tabs alone and not delete it.
    Tall stranger ("Other", -1);
    area.RemoveTab (&stranger);
    EXPECT_EQ (area.GetTabCount(), 2);
}

TEST_F (MidTab, ContentTakesItsPreferredHeightOrTheWholeArea)
{
    auto* tall = new Tall ("Tall", 600);
    area.AddTab (tall);
    area.resized();
    // Left, right and bottom each lose the outline and the gap. The top loses the outline and the
    // tab bar's depth without a gap, which is why the height expected below subtracts two
    // different amounts.
    const int inset = (int) MySettings.uiOutlineThick + MySettings.uiGap;
    const int areaWidth = 500 - 2 * inset;
    EXPECT_EQ (tall->getHeight(), 600) << "taller than the area: it scrolls";
    EXPECT_EQ (tall->getWidth(), areaWidth - 14) << "room for the scroll bar";

    auto* filling = new Tall ("Filling", -1);
    area.AddTab (filling);
    area.resized();
    EXPECT_EQ (filling->getWidth(), areaWidth);
    EXPECT_EQ (filling->getHeight(), 300 - inset - ((int) MySettings.uiOutlineThick + Comp_MidTab::tabBarDepth));

    // Before start-up has completed a resize moves nothing.
    MyGlobals.initialised.store (false);
    area.setSize (800, 500);
    EXPECT_EQ (filling->getWidth(), areaWidth);
}

TEST_F (MidTab, TheLogTabClosesItselfFromItsOwnButton)
{
    auto* log = new Comp_Log (false);
    log->SetTabArea (&area);
    log->UpdateAppearance();
    area.AddTab (log);
    auto* close = dynamic_cast<MyToolbarButton*> (log->FindToolbarItem (Comp_Log::itemClose));
    ASSERT_NE (close, nullptr) << "the tab form has a Close button";
    juce::Component::SafePointer<juce::Component> gone (log);
    // The handler removes the window while one of the window's own methods is still running.
    // Deleting it at once would pull the object away under that call, so the deletion waits for
    // the message loop.
    log->OnToolbarButton (close);
    EXPECT_EQ (area.GetTabCount(), 1);
    pump();
    EXPECT_EQ (gone, nullptr);

    Comp_Log window (true);
    window.UpdateAppearance();
    EXPECT_EQ (window.FindToolbarItem (Comp_Log::itemClose), nullptr) << "the window form has no Close button";
}
