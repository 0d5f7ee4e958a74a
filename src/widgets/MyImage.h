#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture in a dialog (the measuring pictures of the custom dialog, the
    preview of the image import): it paints its image fitted into its bounds,
    centred and never enlarged. The colour picker can pick colours from it. */
class MyImage : public juce::Component
{
public:
    MyImage (const juce::String& name, const juce::Image& image);
    ~MyImage() override;

    void SetImage (const juce::Image& image);
    const juce::Image& GetImage() const noexcept { return image; }

    void paint (juce::Graphics&) override;

private:
    juce::Image image;
    juce::DrawableImage drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyImage)
};
