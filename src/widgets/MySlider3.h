#pragma once

#include "widgets/MySlider.h"

/** Three number inputs in one row under one caption, for X, Y, Z or similar
    triples. Each field reports with itself as the sender; callers read the
    three values from the fields. */
class MySlider3 : public MyBaseComp, public juce::Component
{
public:
    /** The width of the three fields with their captions; a units text goes after it. */
    static constexpr int fieldsWidth = 402;

    MySlider3();
    ~MySlider3() override;

    void SetCaptions (const juce::String& first, const juce::String& second, const juce::String& third);
    void SetRange (double minimum, double maximum, double interval, double step, double dragSpan,
                   double defaultValue = std::numeric_limits<double>::quiet_NaN());
    /** Without notification. */
    void SetValues (double first, double second, double third);
    /** The units text of the third field, placed after it in the row. */
    void SetUnitsText (const juce::String& text);
    /** The widget's listener, and each field's. */
    void SetListener (Listener* newListener) override;

    void setVisible (bool shouldBeVisible) override;

    MySlider first, second, third;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider3)
};
