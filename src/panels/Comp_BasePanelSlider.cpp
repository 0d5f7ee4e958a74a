/*
 * Keeps one override in two units: value holds the committed ratio, while the bar, its limits and
 * the button step are in percent. A button press moves the slider first; then, as at the end of a
 * drag, the slider is read and the result goes through SetValue, which stores it, tells the
 * listener and updates the display. A call to SetValue from outside notifies the listener in the
 * same way.
 */
#include "panels/Comp_BasePanelSlider.h"

#include "panels/PanelIcons.h"
#include "settings/SettingsStruct.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/look/Fonts.h"

Comp_BasePanelSlider::Comp_BasePanelSlider (int stripIndex)
    : Comp_BasePanelOvrd::Control (frameNone), index (stripIndex),
      minusData (PanelIcons::MinusData()), plusData (PanelIcons::PlusData()), resetData (PanelIcons::ResetData())
{
    label.setFont (Corvantix::CreatePanelFont ((float) MySettings.uiPositionSize * 0.85f - 6.0f));
    label.setJustificationType (juce::Justification::centredRight);
    // The text and the slider start at 100 to match value = 1.0: SetValue (1.0) returns early and
    // would not correct them.
    label.setText (percentText (100), juce::dontSendNotification);
    label.setEditable (false);
    // The read-out spans the strip; it lies behind the buttons and lets their clicks through.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    for (auto* b : { &decrease, &increase, &reset })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    decrease.setName ("Decrease");
    increase.setName ("Increase");
    reset.setName ("Reset");
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0, 250, 0.1);
    slider.setValue (100, juce::dontSendNotification);
    for (auto id : { juce::Slider::backgroundColourId, juce::Slider::textBoxBackgroundColourId,
                     juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId })
        slider.setColour (id, colour);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

Comp_BasePanelSlider::~Comp_BasePanelSlider()
{
    slider.removeListener (this);
    for (auto* b : { &decrease, &increase, &reset })
        b->removeListener (this);
}

void Comp_BasePanelSlider::SetFontHeight (float height)
{
    label.setFont (Corvantix::CreatePanelFont (height));
}

void Comp_BasePanelSlider::SetColour (juce::Colour c)
{
    colour = c;
    Comp_Base::SetTextColour (c);
    label.setColour (juce::Label::textColourId, c);
    label.setColour (juce::Label::textWhenEditingColourId, c);
    for (auto id : { juce::Label::backgroundColourId, juce::Label::outlineColourId,
                     juce::Label::backgroundWhenEditingColourId, juce::Label::outlineWhenEditingColourId })
        label.setColour (id, juce::Colours::transparentBlack);
    auto setPicture = [c] (Comp_DrawableButton& b, const juce::MemoryBlock& data)
    {
        auto d = Corvantix::CreateSquareButtonDrawable (data.getData(), data.getSize(), c, 0.0f, 26.0f);
        b.setImages (d.get());
    };
    setPicture (decrease, minusData);
    setPicture (increase, plusData);
    setPicture (reset, resetData);
    slider.setColour (juce::Slider::thumbColourId, c);
    slider.setColour (juce::Slider::trackColourId, c);
    slider.setColour (juce::Slider::textBoxTextColourId, c);
    if (icon != nullptr)
        Corvantix::RecolourDrawable (icon.get(), c, 0.5f, 0.24f);
}

void Comp_BasePanelSlider::SetIcon (const void* data, int size)
{
    if (icon != nullptr)
        removeChildComponent (icon.get());
    icon = Corvantix::LoadIconDrawable ({}, data, (size_t) size, true, 0.0f, 20.0f, 0.5f, 0.24f, 0.0f, colour, {}, false);
    if (icon != nullptr)
    {
        addAndMakeVisible (*icon, 0);
        icon->setInterceptsMouseClicks (false, false);
    }
    resized();
}

void Comp_BasePanelSlider::SetRange (double min, double max, double stepRatio)
{
    // Ratios become percent: 0.1 to 2.5 gives 10 to 250. The bar itself moves in steps of 0.1;
    // step is for the buttons.
    minimum = min * 100;
    maximum = max * 100;
    step = stepRatio * 100;
    slider.setRange (minimum, maximum, 0.1);
}

void Comp_BasePanelSlider::SetValue (double ratio)
{
    // An owner can call this on each refresh: an unchanged ratio returns here, so it neither
    // notifies again nor pulls back a slider that is being dragged.
    if (ratio == value)
        return;
    // Stored before the call, so a listener that sets the same ratio again returns at once instead
    // of recursing.
    value = ratio;
    if (listener != nullptr)
        listener->OverrideValueChanged (this, ratio);
    label.setText (percentText (ratio * 100), juce::dontSendNotification);
    slider.setValue (ratio * 100, juce::dontSendNotification);
}

void Comp_BasePanelSlider::buttonClicked (juce::Button* b)
{
    // From a minimum smaller than one step, increase goes to the step itself and so reaches round
    // values: with minimum 1 and step 10 it gives 10, 20, 30 and not 11, 21, 31.
    const double v = slider.getValue();
    double target = v;
    if (b == &decrease)
        target = v - step;
    else if (b == &increase)
        target = (v <= minimum && minimum < step) ? step : v + step;
    else if (b == &reset)
        target = 100;
    else
        return;
    // The slider limits the target to its range and rounds it to 0.1, so the value is read back:
    // with a maximum of 250, 245 + 10 becomes 250 and 2.5 is committed.
    slider.setValue (target, juce::dontSendNotification);
    SetValue (slider.getValue() / 100);
}

void Comp_BasePanelSlider::sliderValueChanged (juce::Slider*)
{
    label.setText (percentText (slider.getValue()), juce::dontSendNotification);
}

void Comp_BasePanelSlider::sliderDragEnded (juce::Slider*)
{
    SetValue (slider.getValue() / 100);
}

void Comp_BasePanelSlider::resized()
{
    if (! isVisible())
        return;
    const int w = getWidth();
    label.setBounds (0, 2, w, 30);
    reset.setBounds (6, 0, 28, 28);
    decrease.setBounds (37, 0, 28, 28);
    const bool wide = w > 233;
    increase.setBounds (wide ? w - 170 : 63, 0, 28, 28);
    if (icon != nullptr)
        icon->setBounds (wide ? w - 140 : 93, 0, 28, 28);
    // The bar fills the gap between decrease and increase: at width 300 it runs from 68 to 130,
    // where increase starts. At 250 or less it gets empty bounds and disappears.
    slider.setBounds (w > 250 ? juce::Rectangle<int> (68, 4, w - 238, 20) : juce::Rectangle<int>());
}
