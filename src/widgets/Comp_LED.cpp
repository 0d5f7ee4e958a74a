/*
 * Turns a single number into the picture of a lamp. The setters store a value, label, size or
 * colour set and request a repaint; paint then reads those fields and draws in layers: background,
 * bar, outline, label. Geometry comes from the component's bounds, while the separately stored
 * size only sets the height of the label font.
 */
#include "widgets/Comp_LED.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr float lampProportion = 0.66f;
constexpr float offsetProportion = 0.17f;
constexpr float slimBarProportion = 0.7f;
constexpr float gradientMiddle = 0.4f;
constexpr float outlineAlpha = 0.7f;
constexpr float initialFontHeight = 13.0f;
constexpr float minFontHeight = 9.0f;
constexpr float singleCharacterScale = 1.4f;
}

// The blank colour is forced to full opacity whatever alpha the setting holds. The font height
// given here lasts until SetLabel or SetSize computes a new one.
Comp_LED::Comp_LED()
    : blankColour (juce::Colour (MySettings.uiColorMain).withAlpha ((juce::uint8) 0xff)),
      warningColour (MySettings.uiLEDColorOrange),
      offColour (MySettings.uiLEDColorRed),
      onColour (MySettings.uiLEDColorGreen),
      partialColour (MySettings.uiLEDColorBlue),
      labelFont (Corvantix::CreatePanelFontRegular (initialFontHeight)),
      labelColour (juce::Colours::black.withAlpha (outlineAlpha))
{
}

Comp_LED::~Comp_LED() = default;

void Comp_LED::SetValue (double v)
{
    // Lamps are set on every refresh tick; an unchanged one paints nothing.
    if (v == value)
        return;
    value = v;
    repaint();
}

void Comp_LED::SetLabel (const juce::String& text)
{
    label = text;
    updateFontHeight();
    repaint();
}

void Comp_LED::SetColours (juce::Colour blank, juce::Colour warning, juce::Colour off, juce::Colour on,
                           juce::Colour partial)
{
    blankColour = blank;
    warningColour = warning;
    offColour = off;
    onColour = on;
    partialColour = partial;
    repaint();
}

// Changes the label font only; the bounds have to be set by whoever lays the lamp out.
void Comp_LED::SetSize (int newSize)
{
    size = newSize;
    updateFontHeight();
    repaint();
}

// Size 20 gives 20 / 1.6 - 4 = 8.5, raised to the minimum of 9; a one-character label then gets
// 12.6. The minimum is applied before the scaling.
void Comp_LED::updateFontHeight()
{
    // Single digits print larger.
    float height = juce::jmax (minFontHeight, (float) size / 1.6f - 4.0f);
    if (label.length() < 2)
        height *= singleCharacterScale;
    labelFont.setHeight (height);
}

// The warning value is itself negative, so it must be tested before the general negative case or
// it would show as blank.
juce::Colour Comp_LED::GetBackgroundColour (double v) const
{
    if (v == valueWarning)
        return warningColour;
    if (v < 0)
        return blankColour;
    if (v == 0)
        return offColour;
    return partialColour;
}

void Comp_LED::fillLamp (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float top, float bottom)
{
    // Both ends of the gradient are the colour at half strength over white, and the full colour
    // sits 40 % of the way down.
    const auto pale = juce::Colours::white.overlaidWith (colour.withMultipliedAlpha (0.5f));
    juce::ColourGradient gradient (pale, 0.0f, top, pale, 0.0f, bottom, false);
    gradient.addColour (gradientMiddle, juce::Colours::white.overlaidWith (colour));
    g.setGradientFill (gradient);
    g.fillPath (shape);
}

void Comp_LED::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float lampH = lampProportion * h;
    if (lampH <= 1.0f)
        return;
    const float lampW = lampProportion * w;
    const float o = offsetProportion * h - 1.0f;

    juce::Path shape;
    shape.addRoundedRectangle (o, o, lampW, lampH, lampH / 2);
    // From 1 upwards the bar covers a square lamp completely, so no background is needed.
    if (value < 1)
        fillLamp (g, shape, GetBackgroundColour (value), o, o + lampH);
    if (value > 0)
    {
        // A short value is a slim pill at the left that grows with the value.
        const float b = (float) value * lampW;
        // In a 20 x 20 lamp lampH is 13.2 and the limit 9.24. A value of 0.25 gives b = 3.3 and k
        // = 5.94, so the bar is 7.26 high and is moved down by 2.97 to stay centred.
        const float k = b < slimBarProportion * lampH ? slimBarProportion * lampH - b : 0.0f;
        juce::Path bar;
        bar.addRoundedRectangle (o, o + k / 2, b, lampH - k, lampH / 2);
        // The bar gets the lamp's top and bottom, not its own, so its shading lines up with the
        // background.
        fillLamp (g, bar, onColour, o, o + lampH);
    }
    g.setColour (juce::Colours::black.withAlpha (outlineAlpha));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    if (label.isNotEmpty())
    {
        g.setColour (labelColour);
        g.setFont (labelFont);
        g.drawText (label, juce::Rectangle<float> (o, o + 0.5f, lampW, lampH), juce::Justification::centred, false);
    }
}
