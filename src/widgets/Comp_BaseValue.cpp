/*
 * Turns a double into panel text and touches the label only when the value really changes.
 * SetValue, fed by the owner or by RefreshUI from the source pointer, filters through IsChanged;
 * take then stores the number and writes FormatValue's text. SetFormat goes straight to take,
 * because the number is the same and only its text differs.
 */
#include "widgets/Comp_BaseValue.h"

#include "core/AppServices.h"
#include "core/NumberUtils.h"
#include "expression/colour/ColourHelpers.h"
#include "settings/SettingsStruct.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr float valueFontHeight = 23.8f;
constexpr double changeTolerance = 1e-13;
constexpr double millisecondsPerSecond = 1000.0;

juce::String integerText (double v)
{
    // The largest double has 309 digits before the point, so 400 characters hold any finite value
    // with its sign. Ties go to even: 2.5 gives 2 and 3.5 gives 4.
    char buffer[400];
    std::snprintf (buffer, sizeof (buffer), "%.0f", std::nearbyint (v));
    return buffer;
}

/** The 32-bit pattern of the rounded value: -1 gives eight F. */
juce::String hexText (double v)
{
    const double r = std::nearbyint (v);
    // The clamp keeps the conversion to int64 in range, and the cast to uint32 then keeps the low
    // 32 bits. Widening that unsigned pattern again adds no sign digits, so -1 stays at eight F.
    const auto pattern = (uint32_t) (int64_t) juce::jlimit (-9.2e18, 9.2e18, r);
    return "0x" + juce::String::toHexString ((juce::int64) pattern).toUpperCase().paddedLeft ('0', 8);
}
}

Comp_BaseValue::Comp_BaseValue()
    : Comp_Base (frameLineBottom),
      formatCode (MySettings.uiPositionNoOfDecimals),
      lastValue (std::numeric_limits<double>::quiet_NaN())
{
    SetTitleFontHeight (valueFontHeight);
    AddPanelLabel (valueLabel, GetTitleFont(), juce::Justification::bottomRight, "---");
    AddPanelLabel (captionLabel, GetTextFont(), juce::Justification::centredLeft, "Name:");

    SetTextColour (GetTextColour());
    SetValueColour (GetValueColour());
}

Comp_BaseValue::~Comp_BaseValue() = default;

bool Comp_BaseValue::IsChanged (double x, double y)
{
    if (std::isnan (x) && std::isnan (y))
        return false;
    if (std::isnan (x) || std::isnan (y))
        return true;
    // The x != y test is needed for equal infinities: their difference is NaN, which fails the
    // tolerance test and would count as a change.
    return x != y && ! (std::abs (x - y) < changeTolerance);
}

juce::String Comp_BaseValue::FormatValue (double v, int code)
{
    // This comes first because the integer conversions below are not defined for NaN or infinity.
    if (! std::isfinite (v))
        return "---";
    if (code > 0)
        return juce::String (v, code);
    switch (code)
    {
        case formatInteger:  return integerText (v);
        case formatBool:     return Corvantix::Translate (v > 0 ? "True" : "False");
        case formatHex:      return hexText (v);
        case formatDuration: return Corvantix::FormatDuration (juce::RelativeTime (v));
        case formatDateTime:
            return juce::Time ((juce::int64) (v * millisecondsPerSecond)).formatted ("%Y-%m-%d %H:%M:%S");
        case formatColour:
            return juce::String (Corvantix::ColourToName ((uint32_t) (int64_t) std::round (v)));
        default:             return juce::String (v, code);
    }
}

void Comp_BaseValue::take (double v)
{
    lastValue = v;
    // During an edit only the number is stored, so a refresh does not overwrite the user's typing.
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (FormatValue (v, formatCode), juce::dontSendNotification);
}

void Comp_BaseValue::SetValue (double v)
{
    if (IsChanged (v, lastValue))
        take (v);
}

void Comp_BaseValue::SetFormat (int code)
{
    if (code == formatCode)
        return;
    formatCode = code;
    take (lastValue);
}

void Comp_BaseValue::SetValueText (const juce::String& text)
{
    // The stored number stays as it was, so this text remains until SetValue brings a changed
    // value or the format changes.
    valueLabel.setText (text, juce::dontSendNotification);
}

void Comp_BaseValue::SetCaption (const juce::String& text)
{
    captionLabel.setText (text, juce::dontSendNotification);
}

void Comp_BaseValue::RefreshUI()
{
    if (valueSource != nullptr)
        SetValue (*valueSource);
}

void Comp_BaseValue::SetTextColour (juce::Colour c)
{
    Comp_Base::SetTextColour (c);
    ColourLabel (valueLabel, c);
}

void Comp_BaseValue::SetValueColour (juce::Colour c)
{
    Comp_Base::SetValueColour (c);
    ColourLabel (captionLabel, c);
}

void Comp_BaseValue::resized()
{
    const auto r = getLocalBounds();
    valueLabel.setBounds (r.getX(), r.getY() + 2, r.getWidth(), r.getHeight());
    captionLabel.setBounds (r);
}
