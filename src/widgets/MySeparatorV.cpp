/*
 * Asks for a width of 8 and leaves the height to the layout. The colour comes from the settings at
 * paint time, so a new one needs only a repaint.
 */
#include "widgets/MySeparatorV.h"

#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"

namespace
{
constexpr int separatorWidth = 8;
}

MySeparatorV::MySeparatorV()
{
    preferredWidth = separatorWidth;
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    AttachCaptionTo (*this);
}

MySeparatorV::~MySeparatorV() = default;

void MySeparatorV::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MySeparatorV::paint (juce::Graphics& g)
{
    Corvantix::DrawLineLeft (g, getLocalBounds(), juce::Colour (MySettings.uiColorOutline));
}
