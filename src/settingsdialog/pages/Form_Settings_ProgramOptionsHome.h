#pragma once

#include "settingsdialog/Form_SettingsBase.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"

/** Homing: the fast and the low speed, the place of each of the nine axes
    in the homing order ("---": not homed), the side of each axis's home
    switch, the switch positions (with the copy of the motor limit on the
    homing side), the positions the axes move to afterwards and the return
    distance. Linear axes show lengths in the interface's units, A, B and C
    degrees.

    Its own behaviour: no two axes share a place in the order. Choosing a
    place another axis holds sets the choosing axis back to "---". */
class Form_Settings_ProgramOptionsHome : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsHome (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsHome() override;

    /** Three widgets of one kind in one row under one caption, at x 24, 158 and 292. */
    template <class Part>
    class Row3 : public MyBaseComp, public juce::Component
    {
    public:
        Row3()
        {
            for (int i = 0; i < 3; ++i)
            {
                parts[i].setBounds (24 + 134 * i, 0, 110, MyBaseComp::defaultHeight);
                addAndMakeVisible (parts[i]);
            }
            AttachCaptionTo (*this);
        }
        Part parts[3];
    };
    using MyCombo3 = Row3<MyComboBox>;
    using MyRadioPair3 = Row3<MyRadioButton>;

    /** Copies the motor limit on the homing side of axis into its switch position. */
    static void CopyMotorLimit (SettingsStruct& s, int axis);
};
