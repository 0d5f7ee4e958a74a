/*
 * Ties two override strips to the settings in both directions. UpdateAppearance and RefreshUI push
 * the stored ratios into strip 0 (feed) and strip 1 (traverse); a changed ratio comes back through
 * OverrideValueChanged, which stores and publishes it. The loop ends there, because a strip
 * ignores a ratio it already holds.
 */
#include "panels/Comp_FeedPanel.h"

#include "globals/MyGlobalsCls.h"
#include "panels/PanelIcons.h"

#include <cmath>
#include <cstring>

namespace
{
std::unique_ptr<Comp_BasePanelOvrd::Control> makeStrip (int index)
{
    return std::make_unique<Comp_BasePanelSlider> (index);
}

bool notHundred (double ratio)
{
    // Compares whole percents, so 1.004 counts as 100 and 1.006 does not.
    return std::round (ratio * 100) != 100;
}
}

Comp_FeedPanel::Comp_FeedPanel() : Comp_BasePanelOvrd (2, makeStrip), iconData (PanelIcons::FeedData())
{
    setName ("FeedPanel");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    ShowControls (notHundred (MySettings.speedFeedOverride) || notHundred (MySettings.speedTraverseOverride), false);
    UpdateAppearance();
    SetValue (0);
    // Attached last: UpdateAppearance has just loaded the strips from the settings, and with a
    // listener in place a differing ratio would be written back and published.
    for (int i = 0; i < 2; ++i)
        GetStrip (i)->SetListener (this);
}

Comp_FeedPanel::~Comp_FeedPanel() = default;

Comp_BasePanelSlider* Comp_FeedPanel::GetStrip (int index) const
{
    return dynamic_cast<Comp_BasePanelSlider*> (GetControl (index));
}

void Comp_FeedPanel::UpdateAppearance()
{
    auto& s = MySettings;
    SetTextColour (juce::Colour (s.uiSpeedColorValue));
    SetTitleFontHeight ((float) s.uiSpeedSize * 0.85f);
    GetValueLabel().setFont (GetTitleFont());
    const float stripFont = (float) juce::jlimit (32, 42, (int) s.uiSpeedSize - 10) * 0.85f;
    iconColour = juce::Colour (s.uiSpeedColorBtn);
    SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, iconColour);
    SetDecimals (juce::jmax (0, (int) s.uiPositionNoOfDecimals - 1));
    auto* feed = GetStrip (0);
    auto* traverse = GetStrip (1);
    feed->SetFontHeight (stripFont);
    traverse->SetFontHeight (stripFont);
    const char* svg = PanelIcons::TraverseSvg();
    traverse->SetIcon (svg, (int) std::strlen (svg));
    // The range goes first, since the slider would limit the new ratio to its old range.
    feed->SetRange (s.uiSpeedOverrideFeedMin, s.uiSpeedOverrideFeedMax, s.uiSpeedOverrideFeedStep);
    feed->SetValue (s.speedFeedOverride);
    // Bit 0 of the setting puts the feed strip in use, bit 1 the traverse strip; 3 means both.
    feed->SetInUse ((s.uiSpeedOverrideSlider & 1) != 0);
    traverse->SetRange (s.uiSpeedOverrideTraverseMin, s.uiSpeedOverrideTraverseMax, s.uiSpeedOverrideTraverseStep);
    traverse->SetValue (s.speedTraverseOverride);
    traverse->SetInUse ((s.uiSpeedOverrideSlider & 2) != 0);
    feed->resized();
    traverse->resized();
    ShowControls (IsShowingControls(), false);
}

void Comp_FeedPanel::OverrideValueChanged (Comp_BasePanelSlider* strip, double value)
{
    if (strip->GetIndex() == 0)
        MySettings.speedFeedOverride = value;
    else if (strip->GetIndex() == 1)
        MySettings.speedTraverseOverride = value;
    MyGlobals.PublishLiveSettings();
}

void Comp_FeedPanel::RefreshUI()
{
    if (! isShowing())
        return;
    auto& s = MySettings;
    auto& machine = MyGlobals.machineState;
    // From per second to per minute, and from mm to inches when units is 1: 10 gives 600 or about
    // 23.6.
    SetValue (machine.GetSpeed() * 60.0 / (s.units == 1 ? 25.4 : 1.0));
    GetStrip (0)->SetValue (s.speedFeedOverride);
    GetStrip (1)->SetValue (s.speedTraverseOverride);
    juce::Colour c (s.uiSpeedColorBtn);
    // A disabled override outranks a changed one. The comparison with 1.0 is exact, so 1.004
    // colours the icon although notHundred takes it as 100.
    if (! machine.IsOverrideSpeedEnabled())
        c = juce::Colour (s.uiSpeedColorBtnAlert);
    else if (s.speedFeedOverride != 1.0 || s.speedTraverseOverride != 1.0)
        c = juce::Colour (s.uiSpeedColorBtnAct);
    if (c != iconColour)
    {
        iconColour = c;
        SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, c);
    }
}
