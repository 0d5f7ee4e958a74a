#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextButton.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <array>

/** The one-line text form of twelve coefficients (A0 B0 C0 A1 ... C3) that
    the transformation dialog copies: "G10 L3 X.. Y.. Z.. A.. B.. C.. U.. V..
    W.. I.. J.. K..", four decimals, no line feed. */
juce::String FormatTransformationLine (const double values[12]);

/** Reads such a line: "G10" and "L3" (upper case) after leading white
    space, then letter-number words in either case until the end of the line
    or a "/" or ";" comment; letters not given are 0. False, with values
    untouched, for any other character, a letter without a finite number or
    a letter that names no coefficient. */
bool ParseTransformationLine (const juce::String& text, double values[12]);

/** The program transformation as its twelve affine coefficients, to edit
    directly, switch on and off, clear, preview (Redraw), copy and paste as a
    "G10 L3" line and store as the default of the settings.

    Paste, Clear, Redraw and the enable button act on the transformation at
    once; OK makes the values shown final and stores the transformation of
    the opening on the undo list; Cancel and the close button put the matrix
    of the opening back. A singular set of values is marked on the caption
    just edited; OK with such a set is refused with a message and the dialog
    stays open. Message thread. */
class Comp_Trans final : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    explicit Comp_Trans (ProgramTransformTarget& target);

    void OnOK() override;
    void OnCancel() override;
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The right-button menu's actions: 1 copy, 2 paste, 3 set as default. */
    void RunMenuItem (int id);
    /** Paste from text instead of the clipboard; true when it was taken. */
    bool PasteText (const juce::String& text);

    /** The twelve values shown, in the order A0 B0 C0 A1 ... C3. */
    void GetValues (double values[12]) const;

    std::array<MySlider, 12> coefficients;
    MySeparatorH separator;
    MyTextButton enableButton, clearButton, redrawButton;

private:
    void showMatrix();
    void updateEnableText();

    ProgramTransformTarget& target;
    double savedMatrix[16] {}, savedInverse[16] {};
};
