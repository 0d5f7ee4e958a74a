#pragma once

#include "settingsdialog/Form_SettingsBase.h"

#include <array>

class MySlider;

/** The program defaults: the seven modal groups the interpreter's state is
    reset to, the traverse, feed and spindle speeds, the program
    transformation and the E word.

    Its own behaviour: the transformation. A change of any of its twelve
    numbers stores all twelve only while the linear part stays invertible;
    otherwise nothing is stored and the caption of the number that made it
    singular shows the alert colour until a later change makes the matrix
    invertible again. */
class Form_Settings_ProgramOptions : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptions (Form_Settings* owner);
    ~Form_Settings_ProgramOptions() override;

    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    /** The name of matrix number i (A0, B0, C0, A1, ... C3). */
    static juce::String MatrixName (int i) { return "programTrans" + juce::String (i); }

private:
    std::array<MySlider*, 12> matrix {};
};
