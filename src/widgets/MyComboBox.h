#pragma once

#include "widgets/MyBaseComp.h"

/** A drop-down list. Each selection change that the combo box notifies (the
    operator's choice, or a program change made with notification) reports the
    selected item id with ValueChangedInt; SetSelectedId without a
    notification type sends nothing. Hiding it hides its labels. */
class MyComboBox : public MyBaseComp, public juce::ComboBox, private juce::ComboBox::Listener
{
public:
    MyComboBox();
    ~MyComboBox() override;

    void SetCaption (const juce::String& caption) override;
    void SetSelectedId (int itemId);
    void SetSelectedId (int itemId, juce::NotificationType notification);
    /** 0 when nothing is selected. */
    int GetSelectedId() const { return getSelectedId(); }

    void setVisible (bool shouldBeVisible) override;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyComboBox)
};
