// The machine pages with real input in inch display: expressions typed into
// the steps per unit, speed and backlash of X, OK, the applied record in
// millimetres, and the dialog opened again showing the typed values; and the
// emergency-stop input, which a click switches off only after the question
// is answered with OK.
#include "SettingsInputFixture.h"

#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>
#include <vector>

using namespace SettingsInput;

namespace
{
using MachinePagesInput = SettingsPageInput;

/** The alert window the dialog's question opened, or null. */
juce::AlertWindow* question()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (w->isShowing())
                return w;
    return nullptr;
}
} // namespace

TEST_F (MachinePagesInput, ExpressionsTypedInInchesRoundTrip)
{
    MySettings.units = 1;
    MySettings.motorStepsPerUnit[0] = 100;
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Motors:StepsPerUnit"));
    EXPECT_NEAR (page().Find<MySlider> ("motorStepsPerUnit0")->GetValue(), 2540, 1e-6);
    type ("motorStepsPerUnit0", "400*25.4");
    clickRow (rowOf ("Set/Motors:Speed"));
    type ("motorMaxSpeed0", "100+20");
    clickRow (rowOf ("Set/Motors:Backlash"));
    type ("motorBacklash0", "0.01*2");
    ok();
    EXPECT_NEAR (MySettings.motorStepsPerUnit[0], 400, 1e-9);
    EXPECT_NEAR (MySettings.motorMaxSpeed[0], 120 * 25.4 / 60, 1e-9);
    EXPECT_NEAR (MySettings.motorBacklash[0], 0.508, 1e-9);
    EXPECT_NEAR (MySettings.motorBacklashSteps[0], 203.0 / 400, 1e-12) << "0.508 mm are 203.2 steps";

    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    EXPECT_NEAR (page().Find<MySlider> ("motorBacklash0")->GetValue(), 0.02, 1e-9);
    clickRow (rowOf ("Set/Motors:Speed"));
    EXPECT_NEAR (page().Find<MySlider> ("motorMaxSpeed0")->GetValue(), 120, 1e-9);
    close();
}

TEST_F (MachinePagesInput, TheEmergencyStopInputIsSwitchedOffOnlyAfterOk)
{
    MySettings.eStopEnabled = 1;
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Input//Output"));
    for (const char* answer : { "Escape", "Return" })
    {
        SCOPED_TRACE (answer);
        clickToggle ("eStopPin", 0);
        ASSERT_TRUE (pumpUntil ([] { return question() != nullptr; }));
        EXPECT_EQ (form()->GetSettings()->eStopEnabled, 1);
        ASSERT_TRUE (XDo::Key (answer));
        ASSERT_TRUE (pumpUntil ([] { return question() == nullptr; }));
        XDo::Pump (100);
        EXPECT_EQ (form()->GetSettings()->eStopEnabled, juce::String (answer) == "Return" ? 0 : 1);
    }
    EXPECT_FALSE (page().Find<MyRadioButton> ("eStopPin")->GetToggleState (0));
    ok();
    EXPECT_EQ (MySettings.eStopEnabled, 0);
}

namespace
{
/** The first showing, enabled slider of the page that can take the value 2
    and does not show it yet: its row's name, or empty. */
juce::String sliderTakingTwo (Form_SettingsBase& page)
{
    std::vector<juce::Component*> open { &page };
    while (! open.empty())
    {
        auto* c = open.front();
        open.erase (open.begin());
        if (auto* slider = dynamic_cast<MySlider*> (c))
        {
            const auto* row = page.FindRow (slider);
            const double interval = slider->GetInterval();
            const bool representable = interval <= 0 || std::fabs (std::round (2.0 / interval) * interval - 2.0) < 1e-9;
            if (row != nullptr && slider->isShowing() && slider->isEnabled() && slider->GetMinimum() <= 2
                && slider->GetMaximum() >= 2 && representable && std::fabs (slider->GetValue() - 2) > 1e-9)
                return row->GetName();
        }
        for (auto* child : c->getChildren())
            open.push_back (child);
    }
    return {};
}
} // namespace

// Every machine page: a value typed as an expression into one of its numbers,
// OK, and the dialog opened again on that page shows it.
TEST_F (MachinePagesInput, EveryMachinePageKeepsATypedValueThroughOk)
{
    MySettings.units = 1;
    for (const char* title : { "Set/Motors", "Set/Motors:StepsPerUnit", "Set/Motors:Speed", "Set/Motors:Acceleration",
                               "Set/Motors:Backlash", "Set/Motors:Limits", "Set/Motors:Limit Switches", "Set/Motion",
                               "Set/Motion:Advanced", "Set/Motion:Blend", "Set/THC", "Set/Input//Output",
                               "Set/Input//Output:Spindle", "Set/Input//Output:Coolant", "Set/Input//Output:I2C, TX, Ext",
                               "Set/Motor Drivers" })
    {
        SCOPED_TRACE (title);
        ASSERT_NO_FATAL_FAILURE (openOn (title));
        const auto name = sliderTakingTwo (page());
        if (name.isEmpty())
        {
            close();
            continue; // a page of boxes and lists only
        }
        type (name, "1+1");
        ok();
        ASSERT_NO_FATAL_FAILURE (openOn (title));
        auto* slider = page().Find<MySlider> (name);
        ASSERT_NE (slider, nullptr) << name;
        EXPECT_NEAR (slider->GetValue(), 2, 1e-9) << name;
        close();
    }
}
