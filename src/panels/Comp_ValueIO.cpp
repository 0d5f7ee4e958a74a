/*
 * Shared base of the I/O displays: a field of numbered lamps with a caption laid over the same
 * area. The lamp size drives the preferred height, which the surrounding panel reads when it
 * stacks its displays. Size and colours come from the settings and can be replaced through the
 * setters, until UpdateAppearance loads the settings again.
 */
#include "panels/Comp_ValueIO.h"

#include "globals/MyGlobalsCls.h"

namespace
{
constexpr int lampsGrowAbove = 25;
constexpr int frameRoom = 10;
}

Comp_ValueIO::Comp_ValueIO (int n) : Comp_Base (frameLineBottom), ledSize (MySettings.uiStateIOLedSize)
{
    lamps.SetPerRow (n);
    // The row length may be any number, but the lamps shown are limited to those that exist.
    lamps.SetShownCount (juce::jlimit (0, Comp_LEDArr::lampCount, n));
    for (int i = 0; i < Comp_LEDArr::lampCount; ++i)
        lamps.GetLED (i)->SetLabel (juce::String (i + 1));
    lamps.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lamps);
    AddPanelLabel (caption, GetTextFont(), juce::Justification::centredLeft, "Name:");
    SetValueColour (GetValueColour());
}

Comp_ValueIO::~Comp_ValueIO() = default;

MachineStateCls& Comp_ValueIO::Machine()
{
    return MyGlobals.machineState;
}

void Comp_ValueIO::SetCaption (const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
}

void Comp_ValueIO::SetLedSize (int size)
{
    ledSize = size;
    // Sizes up to 25 change only the height of the display; from 26 on the lamps take the size as
    // well.
    if (size > lampsGrowAbove)
        lamps.SetLEDSize (size);
    resized();
}

int Comp_ValueIO::GetPreferredHeight()
{
    const int p = lamps.GetPerRow(), k = lamps.GetShownCount();
    // Rounds up to whole rows: 9 lamps at 8 per row are (9 + 7) / 8 = 2 rows, so a lamp size of 20
    // gives 40 + 10 = 50. Without a row length one row is assumed.
    if (p > 0)
        return ledSize * ((k + p - 1) / p) + frameRoom;
    return ledSize + frameRoom;
}

void Comp_ValueIO::UpdateAppearance()
{
    SetMainColour (juce::Colours::transparentBlack);
    SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
    SetTextColour (juce::Colour (MySettings.uiStateColorValue));
    SetValueColour (juce::Colour (MySettings.uiStateColorLabel));
    ledSize = MySettings.uiStateIOLedSize;
    lamps.SetLEDSize (ledSize);
    resized();
}

void Comp_ValueIO::UpdateTexts()
{
    // A display without a caption key keeps the caption it has.
    if (const char* key = GetCaptionKey())
        SetCaption (Corvantix::Translate (key) + ":");
}

void Comp_ValueIO::SetValueColour (juce::Colour c)
{
    Comp_Base::SetValueColour (c);
    caption.setColour (juce::Label::textColourId, c);
    caption.setColour (juce::Label::textWhenEditingColourId, c);
    for (auto id : { juce::Label::backgroundColourId, juce::Label::outlineColourId,
                     juce::Label::backgroundWhenEditingColourId, juce::Label::outlineWhenEditingColourId })
        caption.setColour (id, juce::Colours::transparentBlack);
}

void Comp_ValueIO::resized()
{
    lamps.setBounds (getLocalBounds());
    caption.setBounds (getLocalBounds());
}

void Comp_ValueIO::UseAnalogColours (Comp_LED& lamp)
{
    const juce::Colour red (MySettings.uiLEDColorRed);
    lamp.SetColours (juce::Colour (MySettings.uiColorMain).withAlpha ((juce::uint8) 0xff),
                     juce::Colour (MySettings.uiLEDColorOrange), red, juce::Colour (MySettings.uiLEDColorGreen), red);
}

// The lamp stays the caller's property; it is only added as a child, at the back, behind the lamp
// field and the caption.
void Comp_ValueIO::AddOwnLamp (Comp_LED& lamp, const juce::String& label)
{
    lamp.SetLabel (label);
    lamp.SetSize (ledSize);
    lamp.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lamp, 0);
}

// Makes the tab component lay out again after a change in this display's height. The path up is
// panel, the viewport's inner holder, viewport, tab component, so another level in between would
// need a new count. With fewer than four parents nothing happens.
void Comp_ValueIO::RelayoutStateTab()
{
    juce::Component* c = this;
    for (int i = 0; i < 4 && c != nullptr; ++i)
        c = c->getParentComponent();
    if (c != nullptr)
        c->resized();
}
