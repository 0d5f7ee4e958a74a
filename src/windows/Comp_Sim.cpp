/*
 * Links a slider to a position on the toolpath. When the slider reports a change, its value is
 * looked up in the toolpath, and the resulting line and position go to the listing, which is then
 * repainted. The listener is added last in the constructor, so the initial setup triggers none of
 * this.
 */
#include "windows/Comp_Sim.h"

#include "toolpath/GCode_Vertices.h"
#include "windows/Comp_GCode.h"

Comp_Sim::Comp_Sim (Comp_GCode& owner, GCode_Vertices& store) : listing (owner), toolpath (store)
{
    setName ("Sim");
    slider.setName ("SimSlider");
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 0.000001, 0.000001);
    slider.setValue (0.0, juce::dontSendNotification);
    setBounds (0, 0, 100, 20);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

Comp_Sim::~Comp_Sim()
{
    slider.removeListener (this);
}

void Comp_Sim::resized()
{
    slider.setBounds (getLocalBounds());
}

double Comp_Sim::clamp (double v) const
{
    // With a range of (0, 1), 1.2 becomes 1 and -0.5 becomes 0.
    return juce::jlimit (slider.getMinimum(), slider.getMaximum(), v);
}

void Comp_Sim::SetValue (double v)
{
    slider.setValue (clamp (v), juce::sendNotificationAsync);
}

void Comp_Sim::SetValueSilent (double v)
{
    slider.setValue (clamp (v), juce::dontSendNotification);
}

void Comp_Sim::sliderValueChanged (juce::Slider*)
{
    POSITION position;
    // Stays -1, and so selects nothing, unless the lookup supplies a line.
    int line = -1;
    toolpath.GetPositionAt (position, line, slider.getValue());
    // Line 0 is not selected: the marker moves, the selection stays.
    if (line > 0)
        listing.SelectRowNoSimUpdate (line);
    listing.SetLinePosition (position);
    listing.RequestViewRepaint();
}
