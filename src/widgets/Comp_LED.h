#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/** The round lamp wherever a state shows as a light (the connection lamp,
    the input, output and limit lamps of the state panels): a value drawn as a
    colour (-2 warning, other negative values blank, 0 off, 1 on) or, between
    0 and 1, as a partly filled bar, with a short label printed on it. Its
    colours are read from the settings when it is made. The four owner fields
    belong to the owner, which binds the lamp to its data source through them;
    the lamp never reads them. Message thread only. */
class Comp_LED : public juce::Component
{
public:
    using Reader = double (*) (void* context, int index);

    static constexpr double valueWarning = -2.0;
    static constexpr double valueBlank = -1.0;

    Comp_LED();
    ~Comp_LED() override;

    void SetValue (double value);
    double GetValue() const noexcept { return value; }
    void SetState (bool on) { SetValue (on ? 1.0 : 0.0); }
    void SetBlank() { SetValue (valueBlank); }
    void SetWarning() { SetValue (valueWarning); }
    void SetLabel (const juce::String& text);
    juce::String GetLabel() const { return label; }
    void SetSize (int size);
    int GetSize() const noexcept { return size; }
    const juce::Font& GetLabelFont() const noexcept { return labelFont; }

    /** Replaces the colours read from the settings (the analog and flag lamps use their own set). */
    void SetColours (juce::Colour blank, juce::Colour warning, juce::Colour off, juce::Colour on, juce::Colour partial);

    /** The background colour a value is drawn in. */
    juce::Colour GetBackgroundColour (double forValue) const;

    void paint (juce::Graphics&) override;

    void* ownerContext = nullptr;
    int ownerIndex = 0;
    Reader ownerReader = nullptr;
    std::string ownerName;

private:
    void updateFontHeight();
    static void fillLamp (juce::Graphics&, const juce::Path& shape, juce::Colour colour, float top, float bottom);

    juce::Colour blankColour, warningColour, offColour, onColour, partialColour;
    juce::Font labelFont;
    int size = 20;
    juce::String label;
    juce::Colour labelColour;
    double value = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_LED)
};
