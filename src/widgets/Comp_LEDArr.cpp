/*
 * Builds the numbered lamps once and positions them in resized, counting offsets from the right
 * edge. The size and count setters do not lay anything out themselves, so a new size or a larger
 * count needs a resized call to take effect.
 */
#include "widgets/Comp_LEDArr.h"

#include "settings/SettingsStruct.h"

namespace
{
constexpr int topMargin = 5;
constexpr int overlap = 4;
constexpr int groupGap = 5;
constexpr int groupSize = 4;
}

Comp_LEDArr::Comp_LEDArr() : ledSize (MySettings.uiStateIOLedSize)
{
    for (int i = 0; i < lampCount; ++i)
    {
        auto* led = leds.add (new Comp_LED());
        led->SetLabel (juce::String (i + 1));
        addAndMakeVisible (led);
    }
}

Comp_LEDArr::~Comp_LEDArr() = default;

Comp_LED* Comp_LEDArr::GetLED (int index) const
{
    return index >= 0 && index < leds.size() ? leds.getUnchecked (index) : nullptr;
}

void Comp_LEDArr::SetLEDSize (int size)
{
    ledSize = size;
    for (auto* led : leds)
        led->SetSize (size);
}

void Comp_LEDArr::SetShownCount (int n)
{
    shownCount = n;
    // A negative count hides every lamp instead of indexing below zero.
    for (int i = juce::jmax (0, n); i < leds.size(); ++i)
        leds.getUnchecked (i)->setVisible (false);
}

void Comp_LEDArr::resized()
{
    const int s = ledSize, right = getWidth();
    int c = s, d = topMargin;
    for (int i = 0; i < juce::jmin (shownCount, leds.size()); ++i)
    {
        auto* led = leds.getUnchecked (i);
        led->setVisible (true);
        led->setBounds (right - c, d, s, s);
        // With size 20 the offsets from the right edge run 20, 36, 52, 68, then 89, since the
        // group gap is added after each fourth lamp.
        c += s - overlap;
        if (i % groupSize == groupSize - 1)
            c += groupGap;
        if (perRow > 0 && (i % perRow) + 1 == perRow)
        {
            c = s;
            d += s;
        }
    }
}
