// The two-panel split: clamping of the stored position by both minimums,
// both position modes, hidden panels and the bar, and a drag turned back
// into a position.
#include "app/PanelManager.h"

#include <gtest/gtest.h>

namespace
{
// Two panels and a bar under one manager. Orientation 0 puts them side by side, 1 stacks them;
// mode 0 reads the position as the first panel's size, mode 1 as the second's.
struct Split
{
    explicit Split (int orientation, int firstMin, int secondMin, int position, int mode, int thickness = 4)
        : manager (orientation)
    {
        manager.SetFirst (&first, firstMin);
        manager.SetSecond (&second, secondMin);
        manager.SetBar (&bar, thickness, position, mode);
        manager.SetFirstVisible (true);
        manager.SetSecondVisible (true);
    }
    // Declared before the manager, which is given their addresses, so that they are destroyed
    // after it.
    juce::Component first, second, bar;
    PanelManager manager;
};
} // namespace

TEST (PanelManager, SideBySideClampsThePositionByBothMinimums)
{
    struct Case
    {
        int areaWidth, position, firstWidth;
    };
    const Case cases[] = {
        { 1000, 120, 250 },  // below the first minimum: the minimum
        { 1000, 960, 900 },  // leaves the second its minimum 100
        { 1000, 500, 500 },
        { 300, 120, 150 },   // no room for both minimums: half
    };
    for (const auto& c : cases)
    {
        Split s (0, 250, 100, c.position, 0);
        // The area starts at 10, 5 so that a layout that ignores the origin fails: with a first
        // width of 250 the second panel begins at 10 + 250 + 4 = 264.
        s.manager.Layout ({ 10, 5, c.areaWidth, 400 });
        EXPECT_EQ (s.first.getBounds(), juce::Rectangle<int> (10, 5, c.firstWidth, 400)) << c.areaWidth << "/" << c.position;
        EXPECT_EQ (s.bar.getBounds(), juce::Rectangle<int> (10 + c.firstWidth, 5, 4, 400));
        // The bar's 4 pixels come out of the second panel's share: 1000 - 900 - 4 = 96.
        EXPECT_EQ (s.second.getBounds(), juce::Rectangle<int> (14 + c.firstWidth, 5, c.areaWidth - c.firstWidth - 4, 400));
        EXPECT_EQ (s.manager.GetPosition(), c.position) << "the stored position is not clamped";
    }
}

TEST (PanelManager, StackedWithThePositionAsTheSecondPanelsHeight)
{
    Split s (1, 50, 50, 200, 1);
    s.manager.Layout ({ 0, 0, 300, 600 });
    // The second panel takes 200 of 600 and starts at 400; the bar lies before it at 396, which
    // leaves the first 396.
    EXPECT_EQ (s.second.getBounds(), juce::Rectangle<int> (0, 400, 300, 200));
    EXPECT_EQ (s.first.getBounds(), juce::Rectangle<int> (0, 0, 300, 396));
    EXPECT_EQ (s.bar.getBounds(), juce::Rectangle<int> (0, 396, 300, 4));
}

TEST (PanelManager, AHiddenPanelGivesTheOtherTheWholeAreaAndHidesTheBar)
{
    Split s (0, 50, 50, 200, 1);
    const juce::Rectangle<int> area (0, 0, 800, 300);
    // Visibility takes effect with the next Layout, so each change here is followed by one.
    s.manager.SetSecondVisible (false);
    s.manager.Layout (area);
    EXPECT_EQ (s.first.getBounds(), area);
    EXPECT_FALSE (s.bar.isVisible());
    EXPECT_FALSE (s.second.isVisible());

    s.manager.SetSecondVisible (true);
    s.manager.Layout (area);
    EXPECT_TRUE (s.bar.isVisible());
    EXPECT_EQ (s.second.getWidth(), 200) << "the split comes back from the stored position";

    s.manager.SetFirstVisible (false);
    s.manager.Layout (area);
    EXPECT_EQ (s.second.getBounds(), area);
    EXPECT_FALSE (s.bar.isVisible());
}

TEST (PanelManager, ABarCoordinateBecomesThePositionOfEitherMode)
{
    Split left (0, 250, 100, 300, 0);
    left.manager.Layout ({ 20, 0, 1000, 300 });
    // The coordinate counts in the same space as the area of the last Layout, which must therefore
    // come first: 420 - 20 = 400.
    left.manager.SetPositionFromBar (420);
    EXPECT_EQ (left.manager.GetPosition(), 400);
    left.manager.Layout ({ 20, 0, 1000, 300 });
    EXPECT_EQ (left.first.getWidth(), 400);

    Split right (0, 50, 50, 100, 1);
    right.manager.Layout ({ 0, 0, 1000, 300 });
    right.manager.SetPositionFromBar (700);
    // In mode 1 the distance to the area's end counts, with the bar included: 1000 - 700 = 300.
    EXPECT_EQ (right.manager.GetPosition(), 300);
}
