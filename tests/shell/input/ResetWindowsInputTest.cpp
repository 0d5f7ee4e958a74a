// View > Window > Reset Windows chosen with real clicks in the main window's
// menu: the window takes its default size and each of the three splits of the
// main layout its default size, on the screen and in the settings.
#include "support/gui/input/MainWindowFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class ResetWindowsInput : public CorvantixTest::MainWindowFixture
{
protected:
    ResetWindowsInput() : MainWindowFixture (Options().At ({ 40, 40, 1100, 800 }).Started()) {}

    /** The menu bar's item titled text, or null. */
    juce::Component* menuBarItem (const juce::String& text)
    {
        for (auto* child : window().getChildren())
            if (auto* bar = dynamic_cast<juce::MenuBarComponent*> (child))
                for (auto* item : bar->getChildren())
                    if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                        return item;
        return nullptr;
    }

    /** The item of an open popup menu titled text, or null. */
    static juce::Component* popupItem (const juce::String& text)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* popup = desktop.getComponent (i))
                for (auto* child : popup->getChildren())
                    if (auto* handler = child->getAccessibilityHandler();
                        handler != nullptr && handler->getTitle() == text && child->isShowing())
                        return child;
        return nullptr;
    }
};
} // namespace

TEST_F (ResetWindowsInput, ResetWindowsGivesTheWindowAndAllThreeSplitsTheirDefaultSizes)
{
    auto& layout = shell->GetMainForm()->GetLayout();
    auto& listing = layout.GetRight().GetGCodeView();
    // Splits the operator dragged away from their defaults, laid out.
    MySettings.displayBarLeft = 400;
    MySettings.displayBarRight = 460;
    MySettings.displayBarMid = 150;
    window().UpdateSettings();
    XDo::Pump (200);
    ASSERT_EQ (layout.GetLeft().getWidth(), 400);
    ASSERT_EQ (listing.getWidth(), 460);

    constexpr int resetWindows = 300;
    shell->GetCommands().UpdateCommandStates (resetWindows, resetWindows);
    auto* view = menuBarItem ("View");
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*view));
    ASSERT_TRUE (XDo::PumpUntil ([this] { return popupItem ("Window") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*popupItem ("Window")));
    ASSERT_TRUE (XDo::PumpUntil ([this] { return popupItem ("Reset Windows") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*popupItem ("Reset Windows")));
    // A display of 1280 x 1024 without modifiers held: 900 x 680.
    ASSERT_TRUE (XDo::PumpUntil ([this] { return window().getWidth() == 900 && window().getHeight() == 680; }))
        << window().getBounds().toString();
    XDo::Pump (300);

    EXPECT_EQ (layout.GetLeft().getWidth(), 260) << "the left column";
    EXPECT_EQ (listing.getWidth(), 260) << "the program listing";
    // The utilities are hidden after the reset: the 3D view takes the rest of the right part.
    auto& right = layout.GetRight();
    EXPECT_EQ (layout.GetMid().getWidth(), right.getWidth() - 260 - MySettings.uiGap) << "the 3D view's column";
    EXPECT_EQ (layout.GetMid().GetPanelManager().GetPosition(), 380) << "the utilities' height, once shown";
    EXPECT_EQ (MySettings.displayBarLeft, 260);
    EXPECT_EQ (MySettings.displayBarRight, 260);
    EXPECT_EQ (MySettings.displayBarMid, 380);

    // Shown again, the utilities come back at their default height.
    shell->GetMainForm()->ShowPanelUtilities (true);
    XDo::Pump (100);
    EXPECT_EQ (layout.GetMid().GetMidTab().getHeight(), 380);
}
