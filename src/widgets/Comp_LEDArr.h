#pragma once

#include "widgets/Comp_LED.h"

/** A row (or grid) of 32 lamps numbered 1 to 32 for the bits of a port, laid
    out from the right edge leftwards in groups of four, like the digits of a
    binary number: lamp 1 is the rightmost of the first row. */
class Comp_LEDArr : public juce::Component
{
public:
    static constexpr int lampCount = 32;

    Comp_LEDArr();
    ~Comp_LEDArr() override;

    /** Null outside 0..31. */
    Comp_LED* GetLED (int index) const;
    void SetLEDSize (int size);
    int GetLEDSize() const noexcept { return ledSize; }
    /** 0: all in one row. */
    void SetPerRow (int n) noexcept { perRow = n; }
    int GetPerRow() const noexcept { return perRow; }
    /** Hides lamps n..31; the next layout shows lamps 0..n-1. */
    void SetShownCount (int n);
    int GetShownCount() const noexcept { return shownCount; }

    void resized() override;

private:
    juce::OwnedArray<Comp_LED> leds;
    int perRow = 0;
    int shownCount = lampCount;
    int ledSize = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_LEDArr)
};
