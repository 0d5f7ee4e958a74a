#pragma once

#include "widgets/Comp_Base.h"

/** A panel with a caption and a text that may wrap over several lines (the
    base of the active-code displays). With wrap on, its preferred height
    grows by one title line per wrapped line of the text's words, and a change
    of the text's width lays out the panel list that holds it again. */
class Comp_BaseText : public Comp_Base
{
public:
    explicit Comp_BaseText (bool wrap);
    ~Comp_BaseText() override;

    void SetText (const juce::String& text);
    juce::String GetText() const { return text; }
    void SetCaption (const juce::String& caption);
    juce::String GetCaption() const { return captionLabel.getText(); }
    juce::Label& GetCaptionLabel() noexcept { return captionLabel; }
    juce::Label& GetTextLabel() noexcept { return textLabel; }

    int GetPreferredHeight() override;
    void SetTextColour (juce::Colour colour) override;
    void SetValueColour (juce::Colour colour) override;
    void resized() override;

private:
    juce::String text;
    bool wrap = false;
    juce::StringArray words;
    juce::Label captionLabel;
    juce::Label textLabel;
    float textWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_BaseText)
};
