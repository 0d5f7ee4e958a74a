/*
 * Joins the numeric base to the widget library by listening to itself: value changes and menu
 * choices come back as private callbacks and go on to the widget listener, if set. SetValue
 * suppresses notification, so a page can load values without receiving them back as edits.
 */
#include "widgets/MySlider.h"

#include "core/NumberUtils.h"

#include <cmath>

namespace
{
constexpr double defaultMinimum = -100.0, defaultMaximum = 100.0;
constexpr double defaultInterval = 0.1;
constexpr double defaultDragSpan = 200.0;
constexpr int textDecimals = 6;
}

MySlider::MySlider()
{
    MySliderBase::SetRange (defaultMinimum, defaultMaximum, defaultInterval, defaultInterval, defaultDragSpan);
    SetButtonDragMode (dragVertical);
    SetPopupMenuEnabled (true);
    GetCaptionLabel().setWantsKeyboardFocus (false);
    GetUnitsLabel().setWantsKeyboardFocus (false);
    AttachCaptionTo (*this);
    GetUnitsLabel().attachToComponent (this, true);
    // Registered after the setup calls above, so nothing they might notify comes back here.
    AddListener (this);
}

MySlider::~MySlider()
{
    RemoveListener (this);
}

void MySlider::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MySlider::SetRange (double minimum, double maximum, double interval, double step, double dragSpan,
                         double defaultValue)
{
    MySliderBase::SetRange (minimum, maximum, interval, step, dragSpan, defaultValue);
}

void MySlider::SetValue (double value)
{
    MySliderBase::SetValue (value, juce::dontSendNotification);
}

int MySlider::GetValueInt() const
{
    // Rounds before the cast, which alone would truncate: 2.7 gives 3 and -2.5 gives -3.
    return (int) std::round (GetValue());
}

juce::String MySlider::GetValueText() const
{
    return juce::String (Corvantix::FormatDouble (GetValue(), textDecimals, true));
}

void MySlider::setVisible (bool shouldBeVisible)
{
    MySliderBase::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
}

void MySlider::SliderValueChanged (MySliderBase*)
{
    if (auto* l = GetListener())
        l->ValueChangedDouble (this, GetValue());
}

void MySlider::SliderMenuItemSelected (MySliderBase*, int itemId)
{
    // Shares the integer callback of other widgets, so a listener must read this number as a menu
    // entry, not as the slider's value.
    if (auto* l = GetListener())
        l->ValueChangedInt (this, itemId);
}
