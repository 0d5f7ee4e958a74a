/*
 * Asks for a height of 6 and leaves the width to the layout. The outline colour is read from the
 * settings at each paint, so a changed colour appears with the next repaint.
 */
#include "widgets/MySeparatorH.h"

#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"

namespace
{
constexpr int separatorHeight = 6;
}

MySeparatorH::MySeparatorH()
{
    preferredHeight = separatorHeight;
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    AttachCaptionTo (*this);
}

MySeparatorH::~MySeparatorH() = default;

void MySeparatorH::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MySeparatorH::paint (juce::Graphics& g)
{
    Corvantix::DrawLineTop (g, getLocalBounds(), juce::Colour (MySettings.uiColorOutline));
}
