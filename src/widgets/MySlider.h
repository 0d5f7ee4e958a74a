#pragma once

#include "widgets/MyBaseComp.h"
#include "widgets/MySliderBase.h"

/** The number input of every page and dialog: the numeric core (MySliderBase)
    with a caption and a units label, reporting through the widget
    library's listener: ValueChangedDouble for each value the operator
    changes, ValueChangedInt with the entry id for a right-click menu choice.

    It starts with the range -100 to 100, interval and step 0.1 (one decimal),
    drag span 200, vertical drag on the buttons and the right-click menu on.
    The widget keeps a plain number: pages convert millimetres and inches
    around SetValue and GetValue. */
class MySlider : public MyBaseComp, public MySliderBase, private MySliderBase::Listener
{
public:
    MySlider();
    ~MySlider() override;

    void SetCaption (const juce::String& caption) override;

    void SetRange (double minimum, double maximum, double interval, double step, double dragSpan,
                   double defaultValue = std::numeric_limits<double>::quiet_NaN());
    /** Sets the value without notification. */
    void SetValue (double value);
    double GetValue() const { return MySliderBase::GetValue(); }
    /** The value rounded to the nearest integer, halves away from zero. */
    int GetValueInt() const;
    /** The value with at most 6 decimals, trailing zeros cut. */
    juce::String GetValueText() const;

    void setVisible (bool shouldBeVisible) override;

private:
    void SliderValueChanged (MySliderBase*) override;
    void SliderMenuItemSelected (MySliderBase*, int itemId) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};
