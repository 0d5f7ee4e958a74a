#pragma once

#include "widgets/Comp_Base.h"

/** The base of the state tab's value panels: a caption ("Name:" until the
    owner sets it) and a large value text in one of several formats. The value
    is pushed by the owner or read on every refresh from a double the owner
    points the panel at; a value that is not finite shows "---".

    Format codes: n > 0 that many decimals; 0 an integer (ties to even); -1
    True or False; -2 hexadecimal of the 32-bit pattern ("0x" and 8 digits);
    -3 a duration in seconds; -4 a date and time (seconds since 1970 UTC,
    shown local); -5 the colour's name; below -5 the framework's default
    text of a double. Message thread only. */
class Comp_BaseValue : public Comp_Base
{
public:
    enum Format
    {
        formatInteger = 0,
        formatBool = -1,
        formatHex = -2,
        formatDuration = -3,
        formatDateTime = -4,
        formatColour = -5
    };

    Comp_BaseValue();
    ~Comp_BaseValue() override;

    /** The owner keeps the double alive while the panel exists; null for none. */
    void SetValueSource (const double* source) noexcept { valueSource = source; }
    void SetValue (double value);
    double GetValue() const noexcept { return lastValue; }
    void SetFormat (int code);
    int GetFormat() const noexcept { return formatCode; }
    void SetValueText (const juce::String& text);
    void SetCaption (const juce::String& text);
    juce::String GetCaption() const { return captionLabel.getText(); }
    juce::Label& GetCaptionLabel() noexcept { return captionLabel; }
    juce::Label& GetValueLabel() noexcept { return valueLabel; }

    /** The text of a value in a format. */
    static juce::String FormatValue (double value, int code);
    /** Whether x counts as changed from y: different, not both NaN, at least 1e-13 apart. */
    static bool IsChanged (double x, double y);

    void RefreshUI() override;
    void SetTextColour (juce::Colour colour) override;
    void SetValueColour (juce::Colour colour) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

private:
    void take (double value);

    int formatCode;
    double lastValue;
    const double* valueSource = nullptr;
    juce::Label captionLabel;
    juce::Label valueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_BaseValue)
};
