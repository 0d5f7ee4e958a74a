/*
 * Implements a panel with a main value, an optional second value, an icon button and a small
 * marker showing where the second value lies in a range. Setters store the new state and refresh
 * only the label or picture concerned, while user input and changes of the main value are passed
 * to a single optional listener. Showing or hiding the second value changes the layout, and the
 * marker is computed anew at each paint.
 */
#include "widgets/Comp_BasePanel.h"

#include "settings/SettingsStruct.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/look/Fonts.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float panelFontScale = 0.85f;
constexpr int iconSize = 38;
constexpr int iconLeft = 3;
constexpr int iconHalf = 19;
constexpr int secondLabelShift = 38;
constexpr double markerEpsilon = 0.0001;
constexpr float markerWidth = 3.0f, markerHeight = 5.0f, markerBottom = 8.0f;
// LoadIconDrawable parameters of the panel icons.
constexpr float svgInset = 5.0f, svgSize = 50.0f, svgStroke = 1.1f;
constexpr float jogInset = 4.0f, jogSizeFirst = 36.0f, jogSizeRecolour = 32.0f;
constexpr int defaultFrameStyle = Comp_Base::frameLineBottom;
}

Comp_BasePanel::Comp_BasePanel() : Comp_BasePanel (defaultFrameStyle) {}

Comp_BasePanel::Comp_BasePanel (int style)
    : Comp_Base (style),
      decimals (MySettings.uiPositionNoOfDecimals),
      value (std::numeric_limits<double>::quiet_NaN()),
      value2 (std::numeric_limits<double>::quiet_NaN())
{
    AddPanelLabel (valueLabel, GetTitleFont(), juce::Justification::bottomRight, "---");
    AddPanelLabel (value2Label, Corvantix::CreatePanelFont ((float) MySettings.uiPositionSize * panelFontScale),
                   juce::Justification::bottomRight, {});
    value2Label.setVisible (false);

    iconButton.addListener (this);
    addAndMakeVisible (iconButton);
    // The base constructor only stored the colour; this call runs the override here, which also
    // colours the value label.
    SetTextColour (GetTextColour());
    SetValue2Colour (juce::Colours::yellow);
}

Comp_BasePanel::~Comp_BasePanel()
{
    iconButton.removeListener (this);
}

// Infinite and NaN values show as dashes; 1.5 with 3 decimals shows as 1.500.
juce::String Comp_BasePanel::valueText (double v) const
{
    return std::isfinite (v) ? juce::String (v, decimals) : juce::String ("---");
}

void Comp_BasePanel::SetValue (double x)
{
    if (x == value)
        return;
    value = x;
    // The listener is told after the value is stored but before the label changes. Text the user
    // is editing is left alone.
    if (listener != nullptr)
        listener->PanelValueChanged (this, x);
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (valueText (x), juce::dontSendNotification);
}

void Comp_BasePanel::SetDecimals (int n)
{
    decimals = n;
    if (std::isnan (value))
        SetValue (value);
}

void Comp_BasePanel::SetValue2 (double x)
{
    if (x == value2)
        return;
    value2 = x;
    // A hidden label gets no text here; ShowValueLabel fills it from value2 once it is shown.
    if (value2Label.isVisible() && ! value2Label.isBeingEdited())
        value2Label.setText (std::isfinite (x) ? juce::String (x, decimals) : juce::String(), juce::dontSendNotification);
}

void Comp_BasePanel::ShowValueLabel (bool show)
{
    value2Label.setVisible (show);
    if (show && ! value2Label.isBeingEdited())
        value2Label.setText (std::isfinite (value2) ? juce::String (value2, decimals) : juce::String(),
                             juce::dontSendNotification);
    else if (! show)
        value2Label.setText ({}, juce::dontSendNotification);
    // The layout depends on whether the second label is visible, so it has to be redone after the
    // switch.
    resized();
}

void Comp_BasePanel::SetValue2Colour (juce::Colour c)
{
    value2Colour = c;
    ColourLabel (value2Label, c);
}

void Comp_BasePanel::SetButtonImage (const void* data, int size, bool kind, juce::Colour c)
{
    // Calls the base setter directly, because the override here would rebuild the picture from the
    // previous icon data. Only the pointer is kept, so the bytes must outlive their use by later
    // recolouring.
    Comp_Base::SetValueColour (c);
    iconData = data;
    iconDataSize = size;
    iconKind = kind;
    buildPicture (c, jogSizeFirst);
}

void Comp_BasePanel::buildPicture (juce::Colour c, float jogSize)
{
    std::unique_ptr<juce::Drawable> picture;
    if (iconKind)
        picture = Corvantix::LoadIconDrawable ({}, iconData, (size_t) iconDataSize, true, svgInset, svgSize, svgStroke,
                                               1.0f, 0.0f, c, {}, false);
    else
        picture = Corvantix::CreateJogButtonDrawable (iconData, (size_t) iconDataSize, c, jogInset, jogSize, jogSize,
                                                      0.0f, 0.0f, 0.0f);
    iconButton.setImages (picture.get());
}

void Comp_BasePanel::SetTextColour (juce::Colour c)
{
    Comp_Base::SetTextColour (c);
    ColourLabel (valueLabel, c);
}

void Comp_BasePanel::SetValueColour (juce::Colour c)
{
    Comp_Base::SetValueColour (c);
    // The colour is part of the drawable itself, so a new colour means building the picture again.
    buildPicture (c, jogSizeRecolour);
}

void Comp_BasePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The base version is named explicitly, so a subclass that reports another preferred height
    // doesn't shift the labels.
    const int p = Comp_Base::GetPreferredHeight();
    const juce::Rectangle<int> r (juce::jmin (leftMargin, w), juce::jmin (topMargin, h), w - juce::jmin (leftMargin, w),
                                  h - juce::jmin (topMargin, h));
    iconButton.setBounds (leftMargin + iconLeft, topMargin + p / 2 - iconHalf, iconSize, iconSize);
    if (value2Label.isVisible())
    {
        // With no margins and a width of 200 the split is at 100 + 38 = 138, leaving 62 for the
        // second label.
        const int split = r.getWidth() / 2 + secondLabelShift;
        valueLabel.setBounds (r.getX(), r.getY() + 2, split, p);
        value2Label.setBounds (split, r.getY() + 2, juce::jmax (0, r.getRight() - split), p);
    }
    else
    {
        valueLabel.setBounds (r.getX(), r.getY() + 2, r.getWidth(), p);
    }
}

juce::Rectangle<float> Comp_BasePanel::GetMarkerBounds() const
{
    // Written as a negated comparison so that a NaN limit also yields no marker, as does a range
    // too narrow to divide by.
    if (! barVisible || ! (barMaximum > barMinimum + markerEpsilon) || ! std::isfinite (value2))
        return {};
    const double f = (value2 - barMinimum) / (barMaximum - barMinimum);
    // The marker's own width of 3 is taken off so that it ends at the right edge at the maximum.
    // For a range of 0 to 100, value 25 and width 203 it starts at 50. Values beyond the range
    // aren't clamped and place it outside the panel.
    const float m = (float) (f * (getWidth() - 3));
    if (! std::isfinite (m))
        return {};
    return { m, (float) getHeight() - markerBottom, markerWidth, markerHeight };
}

void Comp_BasePanel::paint (juce::Graphics& g)
{
    Comp_Base::paint (g);
    const auto marker = GetMarkerBounds();
    if (! marker.isEmpty())
    {
        g.setColour (GetValueColour());
        g.fillRect (marker);
    }
}

void Comp_BasePanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // The event may come from one of the labels, with coordinates relative to that label, so
        // the screen position is used. A popup click isn't reported to the listener.
        ShowPopupMenu (e.getMouseDownScreenPosition());
        return;
    }
    if (listener != nullptr)
        listener->PanelMouseDown (this);
}

void Comp_BasePanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() && listener != nullptr)
        listener->PanelDoubleClicked (this);
}

void Comp_BasePanel::buttonClicked (juce::Button*)
{
    if (listener != nullptr)
        listener->PanelButtonClicked (this);
}
