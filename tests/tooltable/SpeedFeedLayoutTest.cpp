// The speed and feed page as the operator sees it in the tool table window:
// "Set" and "Calc" whole in the visible bottom-right corner of the page's
// scrolling view, clickable there, at the window's smallest size and at
// larger ones, and the hardness field inside the row's separator.
#include "interpreter/state/ToolTableCls.h"
#include "settings/SettingsStruct.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/LookFixture.h"
#include "tooltable/Comp_ToolTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class TableHost : public ToolTableHost
{
public:
    ToolTableCls& GetToolTable() override { return table; }
    bool CanStore (juce::String&) override { return true; }
    bool Stored() override { return true; }
    juce::File GetProfileFolder() override { return {}; }

    ToolTableCls table;
};

bool pumpUntil (const std::function<bool()>& done, int limitMs = 5000)
{
    for (int waited = 0; ! done() && waited < limitMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

/** A left click at a point of the component, delivered to its window's peer
    as the window system delivers it, so that the window finds the target. */
void clickAt (juce::Component& c, juce::Point<int> local)
{
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto pos = peer->getComponent().getLocalPoint (&c, local).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, now);
    peer->handleMouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            0.0f, now + 5);
    peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
}

class SpeedFeedLayout : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        MySettings.fsMaterial = 1000;
        ToolEntry mill;
        mill.number = 3;
        mill.comment = "Mill";
        mill.diameter = 10;
        mill.type = toolKindEndMill;
        mill.material = toolMaterialCarbide;
        mill.fluteCount = 3;
        *host.table.Add (3) = mill;
        mill.number = 4;
        mill.comment = "Drill";
        mill.type = toolKindTwistDrill;
        *host.table.Add (4) = mill;
    }

    void TearDown() override
    {
        delete window.getComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        LookFixture::TearDown();
    }

    /** The tool table in its window as the main form opens it, the tool selected, on the Speed & Feed tab. */
    Comp_ToolTable& open (int width, int height, int32_t number)
    {
        auto* table = new Comp_ToolTable (host);
        table->showNotice = [] (const juce::String&) {};
        table->setSize (width, height);
        auto* form = new Form_Comp (table, true);
        window = new MyDocumentWindow (form, false, false, false, false, width, height, true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        table->InitWindow();
        table->GetListBox().selectRow (table->GetList().IndexOf (number));
        table->GetTabs().setCurrentTabIndex (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return *table;
    }

    TableHost host;
    juce::Component::SafePointer<MyDocumentWindow> window;
};
} // namespace

TEST_F (SpeedFeedLayout, SetAndCalcSitWholeInTheVisibleBottomRightCornerAndTakeClicks)
{
    // 660 x 585: the window's default and smallest size. A mill shows seven
    // results in two columns, a drill three in the left one.
    const struct { int width, height, tool; } cases[] = { { 660, 585, 3 }, { 900, 900, 3 }, { 900, 620, 3 },
                                                         { 1200, 1000, 3 }, { 660, 585, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", tool " + juce::String (c.tool));
        auto& table = open (c.width, c.height, c.tool);
        auto& sf = table.GetTabs().speedFeed;
        auto* viewport = sf.findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (viewport, nullptr);
        ASSERT_TRUE (pumpUntil ([&sf] { return sf.calcButton.isEnabled(); })) << "the remembered material";

        // Where the rows fit, the page is no taller than its view and the
        // buttons show without scrolling.
        if (sf.getHeight() > viewport->getMaximumVisibleHeight())
            ADD_FAILURE() << "page " << sf.getHeight() << " in a view of " << viewport->getMaximumVisibleHeight();
        EXPECT_TRUE (viewport->getViewArea().contains (sf.calcButton.getBounds()));

        // What the view shows of the page when it is scrolled to its end.
        viewport->setViewPositionProportionately (0.0, 1.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto shown = viewport->getViewArea();
        const auto calc = sf.calcButton.getBounds(), set = sf.setButton.getBounds();
        EXPECT_TRUE (shown.contains (calc)) << calc.toString() << " in " << shown.toString();
        EXPECT_TRUE (shown.contains (set)) << set.toString() << " in " << shown.toString();
        EXPECT_EQ (calc.getBottom(), shown.getBottom() - 5) << "5 px above the visible bottom edge";
        EXPECT_EQ (calc.getRight(), sf.getWidth() - 18);
        EXPECT_EQ (set.getRight(), calc.getX() - 10);
        EXPECT_EQ (calc.getHeight(), 22);
        EXPECT_EQ (calc.getWidth(), 40);

        // Nothing else of the page lies under the buttons (their own empty captions aside).
        const juce::Component* own[] = { &sf.calcButton, &sf.setButton, &sf.calcButton.GetCaptionLabel(),
                                         &sf.setButton.GetCaptionLabel() };
        for (auto* child : sf.getChildren())
            if (child->isVisible() && std::find (std::begin (own), std::end (own), child) == std::end (own))
                EXPECT_FALSE (child->getBounds().intersects (set.getUnion (calc)))
                    << child->getName() << " " << child->getBounds().toString();
        // Drawn whole: the button inside each fills it.
        EXPECT_EQ (sf.calcButton.GetButton().getBounds().toString(), sf.calcButton.getLocalBounds().toString());
        EXPECT_EQ (sf.setButton.GetButton().getBounds().toString(), sf.setButton.getLocalBounds().toString());

        // The screen shows them: the window's content holds the whole buttons.
        const auto onScreen = window->getScreenBounds();
        EXPECT_TRUE (onScreen.contains (sf.calcButton.getScreenBounds()));
        EXPECT_TRUE (onScreen.contains (sf.setButton.getScreenBounds()));

        // The hardness field ends inside the separator under its row.
        EXPECT_EQ (sf.hardness.getX(), sf.material.getX() + sf.material.getWidth() + 60);
        EXPECT_LE (sf.hardness.getRight(), sf.separator1.getRight());

        // A click where Calc and Set are drawn reaches them.
        sf.lastSpindle = 0;
        clickAt (sf.calcButton, sf.calcButton.getLocalBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&sf] { return sf.lastSpindle > 0; })) << "Calc took the click";
        clickAt (sf.setButton, sf.setButton.getLocalBounds().getCentre());
        EXPECT_TRUE (pumpUntil ([&table, &sf] { return table.GetEditedTool().spindleSpeed == sf.lastSpindle; }))
            << "Set took the click";

        delete window.getComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

