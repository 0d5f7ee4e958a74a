/*
 * Holds the caption label, units label and listener pointer that the input widgets build on. The
 * constructor sets up the labels' look and keeps them from taking keyboard focus; later text
 * changes are made without notification, and a widget attaches the caption to its control itself.
 */
#include "widgets/MyBaseComp.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float captionFontHeight = 15.0f;
constexpr float unitsFontHeight = 12.0f;

void setUpLabel (juce::Label& label, float fontHeight, juce::Justification justification)
{
    label.setFont (Corvantix::CreateUIFont (fontHeight));
    label.setJustificationType (justification);
    label.setWantsKeyboardFocus (false);
    label.setMouseClickGrabsKeyboardFocus (false);
}

/** The caption without what ends it on screen: "Depth: " names the label "Depth". */
juce::String nameFromCaption (const juce::String& caption)
{
    return caption.trimCharactersAtEnd (" :");
}
}

MyBaseComp::MyBaseComp()
{
    setUpLabel (captionLabel, captionFontHeight, juce::Justification::centredRight);
    setUpLabel (unitsLabel, unitsFontHeight, juce::Justification::centredLeft);
}

MyBaseComp::~MyBaseComp() = default;

void MyBaseComp::SetCaption (const juce::String& caption)
{
    captionLabel.setText (caption, juce::dontSendNotification);
    // Only an empty name is filled in: after "Speed:" and then "Feed:" the label shows "Feed:" but
    // is still named "Speed".
    if (captionLabel.getName().isEmpty())
        captionLabel.setName (nameFromCaption (caption));
}

void MyBaseComp::SetListener (Listener* newListener)
{
    listener = newListener;
}

void MyBaseComp::SetUnitsText (const juce::String& text)
{
    unitsLabel.setText (text, juce::dontSendNotification);
}

void MyBaseComp::SetLabelsVisible (bool visible)
{
    captionLabel.setVisible (visible);
    unitsLabel.setVisible (visible);
}

void MyBaseComp::AttachCaptionTo (juce::Component& control)
{
    // The argument true puts the label to the left of the control, and the label then follows the
    // control when it moves.
    captionLabel.attachToComponent (&control, true);
}
