/*
 * Builds a group of toggle buttons and turns their clicks into index and state reports. AddButton
 * places the button, copies the content size to the preferred size, then regroups all buttons. The
 * adding flag is raised while code changes states, and buttonClicked drops whatever arrives
 * meanwhile. Clear empties the group and resets the layout position.
 */
#include "widgets/MyRadioButton.h"

#include "settings/SettingsStruct.h"

MyRadioButton::MyRadioButton()
{
    AttachCaptionTo (*this);
}

MyRadioButton::~MyRadioButton()
{
    Clear();
}

void MyRadioButton::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

juce::ToggleButton* MyRadioButton::AddButton (const juce::String& text, bool initialState, bool radio, int width)
{
    // Strips leading backslashes from the visible text only; placeButton still gets the original
    // and sees the row break.
    const juce::String shown = text.trimCharactersAtStart ("\\");
    auto button = std::make_unique<juce::ToggleButton> (shown);
    auto* b = button.get();
    buttons.push_back (std::move (button));

    placeButton (*b, text, width);
    preferredWidth = contentWidth;
    preferredHeight = contentHeight;

    // Has to be in force before applyGrouping, which regroups with notification and can switch
    // buttons off.
    const juce::ScopedValueSetter<bool> quiet (adding, true);
    b->setColour (juce::ToggleButton::textColourId, juce::Colour (MySettings.uiColorText));
    b->setToggleState (initialState, juce::dontSendNotification);
    b->addListener (this);
    addAndMakeVisible (b);
    applyGrouping (radio);
    return b;
}

// In rows, widths 80 and 60 go to x 0 and 80. A following backslash text of width 50 goes to x 0,
// y 22, leaving a content size of 140 by 44. In one column the content height serves as the next
// y.
void MyRadioButton::placeButton (juce::ToggleButton& button, const juce::String& text, int width)
{
    if (oneColumnMode)
    {
        button.setBounds (0, contentHeight, juce::jmax (width, minButtonWidth), rowHeight);
        contentWidth = juce::jmax (contentWidth, width);
        contentHeight += rowHeight;
        return;
    }
    if (text.startsWithChar ('\\'))
    {
        flowX = 0;
        rowY += rowHeight;
    }
    button.setBounds (flowX, rowY, juce::jmax (width, minButtonWidth), rowHeight);
    // The flow advances by the asked width, not the widened one.
    flowX += width;
    contentWidth = juce::jmax (contentWidth, flowX);
    contentHeight = rowY + rowHeight;
}

void MyRadioButton::applyGrouping (bool radio)
{
    // Applied to all buttons, so the radio flag of the latest AddButton decides for the whole
    // group. A single button gets id 0 and can be switched off again by a click.
    const int id = radio && buttons.size() >= 2 ? radioGroupId : 0;
    for (auto& b : buttons)
        b->setRadioGroupId (id, juce::sendNotification);
}

void MyRadioButton::SetToggleState (int index, bool state)
{
    if (auto* b = GetButton (index))
    {
        const juce::ScopedValueSetter<bool> quiet (adding, true);
        b->setToggleState (state, juce::dontSendNotification);
    }
}

int MyRadioButton::GetToggleState (int index) const
{
    auto* b = GetButton (index);
    return b != nullptr && b->getToggleState() ? 1 : 0;
}

juce::String MyRadioButton::GetButtonText (int index) const
{
    auto* b = GetButton (index);
    return b != nullptr ? b->getButtonText() : juce::String();
}

int MyRadioButton::GetSelectedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return (int) i;
    return -1;
}

juce::ToggleButton* MyRadioButton::GetButton (int index) const
{
    return index >= 0 && index < GetCount() ? buttons[(size_t) index].get() : nullptr;
}

void MyRadioButton::Clear()
{
    for (auto& b : buttons)
        b->removeListener (this);
    // Deletes the buttons, so pointers obtained from AddButton or GetButton are invalid
    // afterwards.
    buttons.clear();
    flowX = rowY = contentWidth = contentHeight = 0;
}

void MyRadioButton::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
    for (auto& b : buttons)
        b->setVisible (shouldBeVisible);
}

void MyRadioButton::buttonClicked (juce::Button* button)
{
    if (adding)
        return;
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == button)
            index = (int) i;
    // The state is read after the click has changed it, so it is the new one.
    if (auto* l = GetListener())
        l->ToggleChanged (this, index, button->getToggleState() ? 1 : 0, GetCount());
}
