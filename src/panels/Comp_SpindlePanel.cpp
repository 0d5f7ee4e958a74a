/*
 * Shows the spindle speed and lets the user change its override on a strip. A change travels from
 * the strip through OverrideValueChanged into the settings, is published, and then triggers the
 * update callback. In the other direction, each refresh writes the stored override back to the
 * strip, and the icon colour tells its state.
 */
#include "panels/Comp_SpindlePanel.h"

#include "globals/MyGlobalsCls.h"
#include "panels/PanelIcons.h"

#include <cmath>

Comp_SpindlePanel::Comp_SpindlePanel()
    : Comp_BasePanelOvrd (1, [] (int i) { return std::make_unique<Comp_BasePanelSlider> (i); }),
      iconData (PanelIcons::SpindleData())
{
    setName ("SpindlePanel");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // Compared in whole percent: 1.004 rounds to 100 and leaves the strip hidden, 1.01 gives 101
    // and shows it.
    ShowControls (std::round (MySettings.speedSpindleOverride * 100) != 100, false);
    UpdateAppearance();
    // Attached after UpdateAppearance, so setting the strip's first range and value cannot reach
    // OverrideValueChanged.
    GetStrip()->SetListener (this);
    SetValue (0);
}

Comp_SpindlePanel::~Comp_SpindlePanel() = default;

Comp_BasePanelSlider* Comp_SpindlePanel::GetStrip() const
{
    return dynamic_cast<Comp_BasePanelSlider*> (GetControl (0));
}

void Comp_SpindlePanel::UpdateAppearance()
{
    auto& s = MySettings;
    SetTextColour (juce::Colour (s.uiSpeedColorValue));
    SetTitleFontHeight ((float) s.uiSpindleSize * 0.85f);
    GetValueLabel().setFont (GetTitleFont());
    iconColour = juce::Colour (s.uiSpeedColorBtn);
    SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, iconColour);
    SetDecimals (juce::jmax (0, (int) s.uiPositionNoOfDecimals - 1));
    auto* strip = GetStrip();
    // The size less 10 is held within 32 to 42 before scaling: 48 gives 38 * 0.85 = 32.3, and 60
    // gives 42 * 0.85 = 35.7.
    strip->SetFontHeight ((float) juce::jlimit (32, 42, (int) s.uiSpindleSize - 10) * 0.85f);
    strip->SetRange (s.uiSpindleOverrideMin, s.uiSpindleOverrideMax, s.uiSpindleOverrideStep);
    strip->SetValue (s.speedSpindleOverride);
    strip->resized();
    ShowControls (IsShowingControls(), false);
}

void Comp_SpindlePanel::OverrideValueChanged (Comp_BasePanelSlider*, double value)
{
    // Writing the stored value back to the strip ends here, so it neither publishes nor sends
    // again.
    if (value == MySettings.speedSpindleOverride)
        return;
    MySettings.speedSpindleOverride = value;
    MyGlobals.PublishLiveSettings();
    if (spindleUpdate)
        spindleUpdate();
}

void Comp_SpindlePanel::RefreshUI()
{
    if (! isShowing())
        return;
    auto& s = MySettings;
    auto& machine = MyGlobals.machineState;
    SetValue (machine.GetSpindleUi());
    GetStrip()->SetValue (s.speedSpindleOverride);
    juce::Colour c (s.uiSpeedColorBtn);
    // A disabled override takes precedence over a changed one; the image is set again only when
    // the colour differs.
    if (! machine.IsOverrideSpindleEnabled())
        c = juce::Colour (s.uiSpeedColorBtnAlert);
    else if (s.speedSpindleOverride != 1.0)
        c = juce::Colour (s.uiSpeedColorBtnAct);
    if (c != iconColour)
    {
        iconColour = c;
        SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, c);
    }
}
