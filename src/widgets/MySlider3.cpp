/*
 * Lays out three sliders in a row and passes range, values, listener and visibility on to them.
 * The fields do the reporting themselves, so the listener must be handed to each one, and a
 * receiver has to compare the sender with the public fields to know which changed.
 */
#include "widgets/MySlider3.h"

namespace
{
// Each field follows 24 pixels of room for its caption: 24 + 110 + 24 = 158. The last ends at 292
// + 110 = 402, which is fieldsWidth, where the units text begins.
constexpr int fieldX[] = { 24, 158, 292 };
constexpr int fieldWidth = 110;
constexpr int unitsX = MySlider3::fieldsWidth;
}

MySlider3::MySlider3()
{
    SetCaptions ("1:", "2:", "3:");
    MySlider* fields[] = { &first, &second, &third };
    for (int i = 0; i < 3; ++i)
    {
        fields[i]->setBounds (fieldX[i], 0, fieldWidth, MyBaseComp::defaultHeight);
        addAndMakeVisible (fields[i]);
    }
    AttachCaptionTo (*this);
}

MySlider3::~MySlider3() = default;

void MySlider3::SetCaptions (const juce::String& a, const juce::String& b, const juce::String& c)
{
    first.SetCaption (a);
    second.SetCaption (b);
    third.SetCaption (c);
}

void MySlider3::SetRange (double minimum, double maximum, double interval, double step, double dragSpan,
                          double defaultValue)
{
    for (auto* f : { &first, &second, &third })
        f->SetRange (minimum, maximum, interval, step, dragSpan, defaultValue);
}

void MySlider3::SetValues (double a, double b, double c)
{
    first.SetValue (a);
    second.SetValue (b);
    third.SetValue (c);
}

void MySlider3::SetUnitsText (const juce::String& text)
{
    third.SetUnitsText (text);
    auto& units = third.GetUnitsLabel();
    // The attached units label follows the field; placed after it instead.
    units.attachToComponent (nullptr, false);
    // Makes the label a child of this row, so the bounds below count from the row's left edge.
    addAndMakeVisible (units);
    units.setBounds (unitsX, 0, fieldWidth, MyBaseComp::defaultHeight);
}

void MySlider3::SetListener (Listener* newListener)
{
    MyBaseComp::SetListener (newListener);
    for (auto* f : { &first, &second, &third })
        f->SetListener (newListener);
}

void MySlider3::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
    // Goes through each slider's own setVisible, which also switches that field's labels.
    for (auto* f : { &first, &second, &third })
        f->setVisible (shouldBeVisible);
}
