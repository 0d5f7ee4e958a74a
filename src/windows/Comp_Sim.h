#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Comp_GCode;
class GCode_Vertices;

/** The simulation slider under the program listing: its value is a fraction
    of the loaded program's toolpath length, 0 at the start of the path and 1
    at its end. Moving it selects the line that drew that point of the path
    (without moving the slider again) and puts the simulation marker there;
    the listing moves it silently when a line is selected. The range stays
    (0, 0.000001), which holds the value at 0, until the listing's program
    change sets (0, 1). Message thread only. */
class Comp_Sim : public juce::Component, public juce::Slider::Listener
{
public:
    Comp_Sim (Comp_GCode& listing, GCode_Vertices& toolpath);
    ~Comp_Sim() override;

    void resized() override;

    juce::Slider& GetSlider() noexcept { return slider; }
    double GetValue() const { return slider.getValue(); }
    /** Clamped to the range; the change notification follows asynchronously. */
    void SetValue (double v);
    /** Clamped to the range, without notification. */
    void SetValueSilent (double v);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

private:
    double clamp (double v) const;

    Comp_GCode& listing;
    GCode_Vertices& toolpath;
    juce::Slider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Sim)
};
