#pragma once

#include "settingsdialog/Form_SettingsBase.h"
#include "widgets/MyLabel.h"
#include "widgets/MySlider.h"

/** How the planner blends consecutive moves: how backlash compensation
    takes part, and for each axis group X Y Z, A B C, U V W the blending
    tolerance (degrees for A B C), whether it is enforced, and the join and
    break angles (stored in radians, shown in degrees).

    Its own behaviour: the "Info" entry of a tolerance's menu shows or hides
    two lines that relate the tolerance to the path's speed and acceleration
    limits (the acceleration the maximum speed needs on a curve of that
    radius, the speed the maximum acceleration allows on it); every change
    of a tolerance fills them again. */
class Form_Settings_MotionBlend : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotionBlend (Form_Settings* owner);
    ~Form_Settings_MotionBlend() override;

    /** The join angle (captioned by the row) and the break angle beside it. */
    class MyBlendAngleComponent : public MyBaseComp, public juce::Component
    {
    public:
        MyBlendAngleComponent();
        ~MyBlendAngleComponent() override;

        MySlider join, breakAngle;
    };

    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;

    /** Fills the six info lines from the settings copy. */
    void UpdateInfo();

    /** The two info lines of group g. */
    MyLabel* GetInfoLine (int group, int line) const;
};
