#pragma once

#include "settingsdialog/Form_SettingsBase.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

/** How the 3D view draws: the 23 colours of the scene, the toolpath and the
    position markers, the drawing properties, the drawn tool holder, and the
    geometry the view shows: a rotation and mirroring of the whole scene,
    set freely or from four presets, and the axis system with its three axis
    groups (X Y Z, A B C, U V W). The page only edits the settings; the view
    reads them when they are applied.

    Its own behaviour: picking the background colour rewrites the 22 other
    colours by the 3D colour scheme (MatchToBackground); Find Match first
    derives the background from the interface colours; a preset sets the
    geometry; a change of a rotate slider or a mirror box clears the preset
    list. */
class Form_Settings_02UserInterface3D : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterface3D (Form_Settings* owner);
    ~Form_Settings_02UserInterface3D() override;

    /** Rotate & Mirror: a slider and a mirror box for each of X, Y and Z. */
    class MySliderWithRadioButton3 : public MyBaseComp, public juce::Component
    {
    public:
        MySliderWithRadioButton3();
        ~MySliderWithRadioButton3() override;

        MySlider sliders[3];
        MyRadioButton boxes[3];
    };

    enum Preset { normal = 1, mirror = 2, lathe = 3, foamCutter = 4 };

    /** The 3D colour scheme for the copy's background, shown in the pickers. */
    void MatchToBackground();
    /** Sets the geometry of a preset (an id outside 1 to 4 does nothing). */
    void ApplyPreset (int id);
};
