#pragma once

#include "settingsdialog/Form_SettingsBase.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

/** Jogging with a handwheel: the five modes its selector chooses from (step
    or speed mode, speed per minute, step size or rounding), the direction
    of each axis, whether a wireless pendant is connected (shown only), and
    the handwheel wired to the controller (enable, pulses per revolution,
    reverse). Speeds are stored in mm/s, distances in mm.

    Its own behaviour: a mode row's distance slider is captioned Step while
    the row is in step mode and Round otherwise. */
class Form_Settings_Mpg : public Form_SettingsBase
{
public:
    explicit Form_Settings_Mpg (Form_Settings* owner);
    ~Form_Settings_Mpg() override;

    /** One mode row: the step-mode box, the speed and the distance. */
    class MyHandwheelComponent : public MyBaseComp, public juce::Component
    {
    public:
        MyHandwheelComponent();
        ~MyHandwheelComponent() override;

        MyRadioButton step;
        MySlider speed, distance;
    };

    static constexpr int modes = 5;
    /** The name of mode row i's widget. */
    static juce::String ModeRowName (int i) { return "mode" + juce::String (i); }

    MyHandwheelComponent* GetModeRow (int i) const { return Find<MyHandwheelComponent> (ModeRowName (i)); }

private:
    void captionDistance (int mode);
};
