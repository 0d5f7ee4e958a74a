#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The general look and a few operating options: the four interface
    colours, a skin image, gaps and outlines, the refresh rate, the program
    interpreter's limits and run-time correction, the kind of file dialogs
    and dialog buttons, native or M-code spindle and coolant commands, and
    the automatic redraw after program and machine commands.

    Its own behaviour: picking the main colour derives the background,
    outline and text colours from it (ApplyMainColour); Match Other makes
    every other appearance page's colours follow the interface colours;
    Reset All empties the skin and starts over from a dark (with Shift or
    Ctrl, a light) main colour; the "..." button chooses the skin image;
    turning native file dialogs back on restores the kind found when the
    page opened. */
class Form_Settings_02UserInterface : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterface (Form_Settings* owner);
    ~Form_Settings_02UserInterface() override;

    void ApplyMainColour (juce::Colour colour);
    void MatchOtherColours();
    /** Reset All, with the light colour set when light. */
    void ResetAll (bool light);

    static constexpr uint32_t darkBase = 0xff1f2930u, lightBase = 0xffecececu;
    /** The capped outline radius that small outlines use. */
    static constexpr float smallOutlineRadius = 6.0f;

private:
    void chooseSkin();
    /** Where the skin chooser starts: shared by every instance, for the whole
        run; made at the first click with the profile folder. */
    struct SkinStart
    {
        juce::File location;
        bool made = false;
    };
    static SkinStart skinStart;
};
