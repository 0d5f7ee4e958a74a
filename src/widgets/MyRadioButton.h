#pragma once

#include "widgets/MyBaseComp.h"

#include <memory>
#include <vector>

/** A group of check boxes or radio buttons, laid out in rows (a text that
    starts with a backslash starts a new row) or in one column. The widget
    owns its buttons; with the radio flag and at least two buttons they form
    one radio group, otherwise they are independent check boxes. Each click
    reports ToggleChanged (index, state, count); in a radio group the button
    the click switched off reports first (state 0), then the clicked one
    (state 1). Setters, AddButton included, never notify. */
class MyRadioButton : public MyBaseComp, public juce::Component, private juce::Button::Listener
{
public:
    /** Height of one button row. */
    static constexpr int rowHeight = 22;
    /** Narrowest button. */
    static constexpr int minButtonWidth = 24;

    MyRadioButton();
    ~MyRadioButton() override;

    void SetCaption (const juce::String& caption) override;

    /** Adds a button (owned by the widget) and returns it. */
    juce::ToggleButton* AddButton (const juce::String& text, bool initialState, bool radio, int width);
    /** Out-of-range indexes are ignored; no notification. */
    void SetToggleState (int index, bool state);
    /** 1 or 0; 0 out of range. */
    int GetToggleState (int index) const;
    juce::String GetButtonText (int index) const;
    /** The first button that is on; -1 when none. */
    int GetSelectedIndex() const;
    int GetCount() const noexcept { return (int) buttons.size(); }
    /** Governs where buttons added afterwards go. */
    void SetOneColumn (bool oneColumn) noexcept { oneColumnMode = oneColumn; }
    /** Deletes all buttons; the preferred size and the group id stay. */
    void Clear();

    juce::ToggleButton* GetButton (int index) const;

    void setVisible (bool shouldBeVisible) override;

private:
    void buttonClicked (juce::Button*) override;
    void placeButton (juce::ToggleButton& button, const juce::String& text, int width);
    void applyGrouping (bool radio);

    /** Any non-zero id: radio groups only join buttons of one parent, and the
        buttons are this widget's children. */
    static constexpr int radioGroupId = 1;

    bool oneColumnMode = false;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    int flowX = 0;
    int rowY = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    /** Set while AddButton regroups, so that the framework switching buttons
        off reaches no listener. */
    bool adding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyRadioButton)
};
