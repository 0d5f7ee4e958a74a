/*
 * The combo box registers as its own listener, so a notified change comes back through
 * comboBoxChanged and goes on to the widget listener, if one is set. Showing or hiding it passes
 * the same state to its labels.
 */
#include "widgets/MyComboBox.h"

MyComboBox::MyComboBox()
{
    setMouseClickGrabsKeyboardFocus (false);
    addListener (this);
    AttachCaptionTo (*this);
}

MyComboBox::~MyComboBox()
{
    removeListener (this);
}

void MyComboBox::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyComboBox::SetSelectedId (int itemId)
{
    setSelectedId (itemId, juce::dontSendNotification);
}

void MyComboBox::SetSelectedId (int itemId, juce::NotificationType notification)
{
    setSelectedId (itemId, notification);
}

void MyComboBox::setVisible (bool shouldBeVisible)
{
    juce::ComboBox::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
}

void MyComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (auto* l = GetListener())
        l->ValueChangedInt (this, getSelectedId());
}
