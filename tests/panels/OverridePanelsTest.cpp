// The override strips and the speed block: the buttons' steps and clamps,
// a drag that commits only on release, which strips a setting shows, the icon
// colours, and the planner following a changed override on the simulator.
#include "globals/SimulatedMachine.h"
#include "panels/Comp_BasePanelSlider.h"
#include "panels/Comp_SpeedPanels.h"
#include "support/gui/LookFixture.h"

#include <vector>

using PanelsTest::SimulatedMachine;

namespace
{
class OverridePanels : public CorvantixTest::LookFixture {};

// Keeps each value the strip reports, in order, so a test can count the commits as well as read
// them.
struct Recorder : Comp_BasePanelSlider::SliderListener
{
    void OverrideValueChanged (Comp_BasePanelSlider*, double v) override { values.push_back (v); }
    std::vector<double> values;
};
}

TEST_F (OverridePanels, ButtonsStepWithinTheRangeAndDragsCommitOnRelease)
{
    Comp_BasePanelSlider strip (0);
    Recorder recorder;
    strip.SetListener (&recorder);
    // The range is a factor, while the slider and the read-out work in percent: 1.0 reads "100.0%"
    // and slider position 150 stands for 1.5.
    strip.SetRange (0.0, 2.5, 0.1);
    strip.setSize (400, 33);

    strip.SetValue (0.0);
    strip.buttonClicked (&strip.GetIncreaseButton());
    EXPECT_NEAR (strip.GetValue(), 0.1, 1e-9) << "from the minimum the increase goes to one step";
    // Half a step above the minimum, so a full step down would give -0.05 and the clamp has to
    // act.
    strip.SetValue (0.05);
    strip.buttonClicked (&strip.GetDecreaseButton());
    EXPECT_NEAR (strip.GetValue(), 0.0, 1e-9) << "clamped at the minimum";
    // One step up from here would be 2.55, past the maximum of 2.5.
    strip.SetValue (2.45);
    strip.buttonClicked (&strip.GetIncreaseButton());
    EXPECT_NEAR (strip.GetValue(), 2.5, 1e-9) << "clamped at the maximum";
    strip.buttonClicked (&strip.GetResetButton());
    EXPECT_NEAR (strip.GetValue(), 1.0, 1e-9);
    EXPECT_EQ (strip.GetLabel().getText(), "100.0%");

    // The button clicks above report to the same recorder; it is emptied so the counts below
    // belong to the drag alone.
    recorder.values.clear();
    // The slider is moved without a notification, so the callback on the next line is the one this
    // test makes by hand.
    strip.GetSlider().setValue (150.0, juce::dontSendNotification);
    strip.sliderValueChanged (&strip.GetSlider());
    EXPECT_EQ (strip.GetLabel().getText(), "150.0%") << "the read-out follows the drag";
    EXPECT_TRUE (recorder.values.empty()) << "nothing is committed while dragging";
    EXPECT_NEAR (strip.GetValue(), 1.0, 1e-9);
    strip.sliderDragEnded (&strip.GetSlider());
    ASSERT_EQ (recorder.values.size(), 1u);
    EXPECT_NEAR (recorder.values[0], 1.5, 1e-9);

    strip.SetValue (1.5);
    EXPECT_EQ (recorder.values.size(), 1u) << "an unchanged value is not reported again";
}

TEST_F (OverridePanels, NarrowStripHidesItsSliderOnly)
{
    Comp_BasePanelSlider strip (0);
    strip.setVisible (true);
    strip.setSize (250, 33);
    strip.resized();
    EXPECT_TRUE (strip.GetSlider().getBounds().isEmpty());
    EXPECT_FALSE (strip.GetIncreaseButton().getBounds().isEmpty());
    // One pixel decides: at 250 the slider has no bounds, at 251 it gets 13 pixels.
    strip.setSize (251, 33);
    strip.resized();
    EXPECT_EQ (strip.GetSlider().getBounds(), juce::Rectangle<int> (68, 4, 13, 20));
}

TEST_F (OverridePanels, TheSliderSettingChoosesTheStripsAndTheBlockHidesWhenEmpty)
{
    MySettings.speedFeedOverride = 0.996;     // rounds to 100 %: the strips start hidden
    MySettings.speedTraverseOverride = 1.0;
    Comp_SpeedPanels block;
    auto& feed = block.GetFeedPanel();
    EXPECT_FALSE (feed.IsShowingControls());
    // An override that rounds to 100 % leaves the strips hidden, so they are switched on here
    // before their visibility is tested.
    feed.ShowControls (true, false);
    // The setting works as a bit mask: bit 1 shows strip 0 and bit 2 shows strip 1, so 3 shows
    // both.
    for (int setting : { 1, 2, 3 })
    {
        MySettings.uiSpeedOverrideSlider = setting;
        block.UpdateAppearance();
        EXPECT_EQ (feed.GetStrip (0)->isVisible(), (setting & 1) != 0) << setting;
        EXPECT_EQ (feed.GetStrip (1)->isVisible(), (setting & 2) != 0) << setting;
    }
    MySettings.uiSpeedPanel = 0;
    MySettings.uiSpindlePanel = 0;
    block.UpdateAppearance();
    EXPECT_FALSE (block.isVisible());
    EXPECT_EQ (block.GetPreferredHeight(), 0);
}

TEST_F (OverridePanels, ChangedOverrideReachesThePlannerAndTheShownFeed)
{
    // Declared first and so destroyed last, after the page and the block.
    SimulatedMachine machine;
    MySettings.speedFeedOverride = 1.0;
    juce::Component page;
    page.setBounds (0, 0, 400, 300);
    // JUCE counts a component as showing only when its topmost parent has a window, so the page
    // gets one.
    page.addToDesktop (0);
    page.setVisible (true);
    Comp_SpeedPanels block;
    page.addAndMakeVisible (block);
    block.setBounds (0, 0, 400, 200);
    block.UpdateAppearance();
    auto& feed = block.GetFeedPanel();
    feed.ShowControls (true, true);

    // 150 mm at 1200 mm/min last about 7.5 s, which leaves time to change the override while the
    // move still runs.
    ASSERT_TRUE (SimulatedMachine::Run ("G90 G21 G0 X0\nG1 X150 F1200"));
    // Refreshes before it reads, so each poll of WaitFor sees a new value.
    auto feedShown = [&feed] { feed.RefreshUI(); return feed.GetValue(); };
    ASSERT_TRUE (SimulatedMachine::WaitFor ([&] { return std::abs (feedShown() - 1200) < 1; }, 8000))
        << "shown " << feed.GetValue();
    // Five steps of 0.1 take the factor from 1.0 to 0.5, and the shown feed from 1200 to 600.
    for (int i = 0; i < 5; ++i)
        feed.GetStrip (0)->buttonClicked (&feed.GetStrip (0)->GetDecreaseButton());
    EXPECT_NEAR (MySettings.speedFeedOverride, 0.5, 1e-9);
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&] { return std::abs (feedShown() - 600) < 1; }, 8000))
        << "the planner did not follow the override: shown " << feed.GetValue();
    feed.RefreshUI();
    EXPECT_EQ (feed.GetStrip (0)->GetLabel().getText(), "50.0%");
    // The move may still be under way, so it is stopped and given time to end before the machine
    // is destroyed.
    MyGlobals.motionEngine.RequestStop();
    SimulatedMachine::WaitFor (SimulatedMachine::IsIdle, 5000);
}
