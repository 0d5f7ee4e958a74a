/*
 * Supplies what panels share: fonts and colours taken from the settings at construction, a content
 * area reduced by insets, label set-up and the painted frame. Colour changes pass through virtual
 * setters, so a subclass can recolour its own labels or icons. The frame is drawn inside the same
 * inset area that subclasses can query.
 */
#include "widgets/Comp_Base.h"

#include "settings/SettingsStruct.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr float titleFontScale = 0.85f;
constexpr float textFontHeight = 16.0f;
}

Comp_Base::Comp_Base (int style)
    : titleFont (Corvantix::CreatePanelFont ((float) MySettings.uiPositionSize * titleFontScale)),
      textFont (Corvantix::CreateUIFont (textFontHeight)),
      mainColour (MySettings.uiColorMain),
      outlineColour (MySettings.uiColorOutline),
      textColour (MySettings.uiColorText),
      valueColour (MySettings.uiColorText),
      frameStyle (style)
{
}

Comp_Base::~Comp_Base() = default;

// Sends the stored colours through the setters again; it doesn't read new ones from the settings.
void Comp_Base::UpdateAppearance()
{
    SetTextColour (textColour);
    SetValueColour (valueColour);
}

int Comp_Base::GetPreferredHeight()
{
    return (int) titleFont.getHeight() + 2;
}

MyDocumentWindow* Comp_Base::FindParentWindow() const
{
    return findParentComponentOfClass<MyDocumentWindow>();
}

juce::Rectangle<int> Comp_Base::GetInsetBounds() const
{
    int x = 0, y = 0, w = getWidth(), h = getHeight();
    // The top and left insets take their share first and the opposite ones get what remains. With
    // height 20, top 15 and bottom 10, y is 15 and the height is 0 rather than -5.
    const int top = juce::jlimit (0, h, insetTop);
    y += top;
    h -= top;
    h = juce::jmax (0, h - insetBottom);
    const int left = juce::jlimit (0, w, insetLeft);
    x += left;
    w -= left;
    w = juce::jmax (0, w - insetRight);
    return { x, y, w, h };
}

void Comp_Base::ColourLabel (juce::Label& label, juce::Colour c)
{
    label.setColour (juce::Label::textColourId, c);
    // The editing colours match the normal ones so that the label looks the same while it is being
    // edited.
    label.setColour (juce::Label::textWhenEditingColourId, c);
    for (auto id : { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId,
                     juce::Label::outlineColourId, juce::Label::outlineWhenEditingColourId })
        label.setColour (id, juce::Colours::transparentBlack);
}

void Comp_Base::AddPanelLabel (juce::Label& label, const juce::Font& font, juce::Justification justification,
                               const juce::String& text)
{
    label.setFont (font);
    label.setJustificationType (justification);
    label.setText (text, juce::dontSendNotification);
    label.setEditable (false);
    // A label takes the clicks that land on it, so without this listener they wouldn't reach the
    // panel's mouse handlers. The label stays owned by the caller.
    label.addMouseListener (this, false);
    addAndMakeVisible (label);
}

void Comp_Base::paint (juce::Graphics& g)
{
    const auto r = GetInsetBounds();
    const int gap = MySettings.uiGap2;
    const float radius = MySettings.uiOutlineRadiusSmall;
    const float thickness = MySettings.uiOutlineThick;
    // Edge lines leave the gap at their start only: with height 40 and gap 4, a side line begins 4
    // lower and is 36 long.
    const juce::Rectangle<int> vertical (r.getX(), r.getY() + gap, r.getWidth(), juce::jmax (0, r.getHeight() - gap));
    const juce::Rectangle<int> horizontal (r.getX() + gap, r.getY(), juce::jmax (0, r.getWidth() - gap), r.getHeight());
    switch (frameStyle)
    {
        case frameLineLeft:   Corvantix::DrawLineLeft (g, vertical, outlineColour); break;
        case frameLineRight:  Corvantix::DrawLineRight (g, vertical, outlineColour); break;
        case frameLineTop:    Corvantix::DrawLineTop (g, horizontal, outlineColour); break;
        case frameLineBottom: Corvantix::DrawLineBottom (g, horizontal, outlineColour); break;
        case frameOutline:    Corvantix::DrawRoundedRectOutline (g, r, outlineColour, radius, thickness); break;
        case frameFilled:     Corvantix::DrawRoundedRectFilled (g, r, outlineColour, mainColour, radius, thickness); break;
        default:              break;
    }
}
