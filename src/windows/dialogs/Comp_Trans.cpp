/*
 * Converts twelve transformation coefficients to and from one line of text and runs the dialog
 * that edits them. The constructor copies the matrix and inverse in force; Clear, Redraw and Paste
 * then write to the target's live transformation, while slider edits stay in the widgets until
 * Redraw or OK applies them. OK tests the values by setting them, puts the saved pair back just
 * long enough for PushUndo, and then restores the new matrix. Cancel assigns the saved pair again,
 * so both copies must keep the state of the opening for the dialog's whole life.
 */
#include "windows/dialogs/Comp_Trans.h"
#include "shell/ClipboardText.h"

#include "core/AppServices.h"
#include "core/NumberUtils.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/TransformationCls.h"
#include "settings/SettingsStruct.h"

#include <cmath>
#include <cstring>

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }

/** The word letters of the twelve coefficients, in their order A0 B0 C0 A1 ... C3. */
const char letters[13] = "XYZABCUVWIJK";

constexpr int rowHeight = 22;
constexpr int rowGap = 8;
constexpr int columnX[3] = { 30, 190, 350 };
}

juce::String FormatTransformationLine (const double values[12])
{
    juce::String line ("G10 L3");
    for (int i = 0; i < 12; ++i)
        line << " " << letters[i] << juce::String (Corvantix::FormatDouble (values[i], 4, false));
    return line;
}

bool ParseTransformationLine (const juce::String& text, double values[12])
{
    const std::string s = text.toStdString();
    size_t i = 0;
    // Passes spaces and tabs only, so a line feed between "G10" and "L3" makes the line fail,
    // although line feeds before "G10" are accepted.
    const auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    };
    while (i < s.size() && std::isspace ((unsigned char) s[i]))
        ++i;
    if (s.compare (i, 3, "G10") != 0)
        return false;
    i += 3;
    skipBlanks();
    if (s.compare (i, 2, "L3") != 0)
        return false;
    i += 2;

    // Words are collected here and copied out only at the end, so a failure halfway leaves the
    // caller's values untouched.
    double read[12] = {};
    while (i < s.size())
    {
        const char c = s[i];
        // Text after the first line end is ignored, so a longer text is judged by its first
        // command line alone.
        if (c == '\r' || c == '\n' || c == '/' || c == ';')
            break;
        if (c == ' ' || c == '\t')
        {
            ++i;
            continue;
        }
        // strchr also finds the terminating null of the letters, so a null character in the text
        // needs the second test to be rejected.
        const char* found = std::strchr (letters, std::toupper ((unsigned char) c));
        if (found == nullptr || *found == 0)
            return false;
        const char* start = s.c_str() + i + 1;
        const char* end = start;
        const double v = Corvantix::StrToDouble (start, &end);
        if (end == start || ! std::isfinite (v))
            return false;
        // The distance from the start of the letters is the coefficient index: U gives 6, which is
        // A2. A repeated letter overwrites the earlier value.
        read[found - letters] = v;
        i = (size_t) (end - s.c_str());
    }
    // A bare "G10 L3" gets here too and yields twelve zeros; whether a matrix is usable is left to
    // SetMatrix.
    std::memcpy (values, read, sizeof (read));
    return true;
}

//==============================================================================
Comp_Trans::Comp_Trans (ProgramTransformTarget& t) : Comp_WithButtons (true, false), target (t)
{
    setName ("Transformation");
    SetTitle (tr ("DlgTrans/Transformation"));
    const TransformationCls& transformation = target.GetTransformation();
    std::memcpy (savedMatrix, transformation.GetMatrix().m, sizeof (savedMatrix));
    std::memcpy (savedInverse, transformation.GetInverse().m, sizeof (savedInverse));

    for (int i = 0; i < 12; ++i)
    {
        auto& slider = coefficients[(size_t) i];
        // Index 7 gives "B2:", from 7 % 3 = 1 and 7 / 3 = 2.
        const juce::String caption = juce::String::charToString ((juce::juce_wchar) ("ABC"[i % 3])) + juce::String (i / 3) + ":";
        slider.SetCaption (caption);
        slider.SetRange (-100000, 100000, 0.0001, 1, 100);
        slider.preferredWidth = 120;
        slider.SetListener (this);
        addAndMakeVisible (slider);
    }
    addAndMakeVisible (separator);
    for (auto* b : { &enableButton, &clearButton, &redrawButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    clearButton.setButtonText (tr ("DlgTrans/Clear"));
    redrawButton.setButtonText (tr ("DlgTrans/Redraw"));
    updateEnableText();
    showMatrix();
    setSize (500, 270);
}

void Comp_Trans::updateEnableText()
{
    enableButton.setButtonText (target.GetModalState().transformationEnabled ? tr ("DlgTrans/Disable")
                                                                            : tr ("DlgTrans/Enable"));
}

// Shows the matrix in force and returns every caption to the plain colour, which clears marks left
// by ValueChangedDouble.
void Comp_Trans::showMatrix()
{
    const TransformationCls& t = target.GetTransformation();
    for (int i = 0; i < 12; ++i)
        coefficients[(size_t) i].SetValue (t.GetElement (i));
    const juce::Colour text ((juce::uint32) MySettings.uiColorText);
    for (auto& c : coefficients)
        c.GetCaptionLabel().setColour (juce::Label::textColourId, text);
}

void Comp_Trans::GetValues (double values[12]) const
{
    for (int i = 0; i < 12; ++i)
        values[i] = coefficients[(size_t) i].GetValue();
}

// Invertibility belongs to the whole set, so all twelve values are tested after each edit. Only
// the edited caption is marked, but marks from earlier edits stay until the set is invertible
// again, and then all are cleared together.
void Comp_Trans::ValueChangedDouble (MyBaseComp* sender, double)
{
    double values[12];
    GetValues (values);
    if (TransformationCls::IsInvertible (values))
    {
        const juce::Colour text ((juce::uint32) MySettings.uiColorText);
        for (auto& c : coefficients)
            c.GetCaptionLabel().setColour (juce::Label::textColourId, text);
        return;
    }
    if (sender != nullptr)
        sender->GetCaptionLabel().setColour (juce::Label::textColourId,
                                             juce::Colour ((juce::uint32) MySettings.uiToolbarColorBtnAlert));
}

void Comp_Trans::OnOK()
{
    double values[12];
    GetValues (values);
    TransformationCls& t = target.GetTransformation();
    // The test runs on the live transformation itself, so a refusal has to assign the saved pair,
    // which also takes back any earlier Clear, Paste or Redraw.
    if (! t.SetMatrix (values))
    {
        t.Assign (savedMatrix, savedInverse);
        target.ShowRefusal (GetTitle(), tr ("DlgTrans/The transformation would not be invertible; nothing was changed."));
        KeepOpenAfterOk();
        return;
    }
    // The undo entry is the transformation of the opening.
    TransformationCls now (t);
    // PushUndo gets no argument, so the target must hold the opening matrix when it is called. The
    // accepted matrix has to be copied before this line overwrites it.
    t.Assign (savedMatrix, savedInverse);
    target.PushUndo();
    t = now;
    target.RedrawIfAuto();
}

void Comp_Trans::OnCancel()
{
    // The enable flag is not part of the saved pair, so switching it in the dialog outlasts
    // Cancel.
    target.GetTransformation().Assign (savedMatrix, savedInverse);
    target.RedrawIfAuto();
}

void Comp_Trans::OnOtherButton (juce::Button* button)
{
    TransformationCls& t = target.GetTransformation();
    if (button == &enableButton)
    {
        auto& enabled = target.GetModalState().transformationEnabled;
        enabled = ! enabled;
        updateEnableText();
    }
    else if (button == &clearButton)
    {
        t.Reset();
        showMatrix();
    }
    else if (button == &redrawButton)
    {
        double values[12];
        GetValues (values);
        // When the values are refused, the sliders go back to the matrix in force and the typed
        // set is dropped without a message.
        if (! t.SetMatrix (values))
            showMatrix();
    }
    else
    {
        return;
    }
    target.RedrawIfAuto();
}

bool Comp_Trans::PasteText (const juce::String& text)
{
    double values[12];
    if (! ParseTransformationLine (text, values))
        return false;
    if (! target.GetTransformation().SetMatrix (values))
        return false;
    showMatrix();
    return true;
}

// Copy and Set As Default use the values in the sliders, which need not be in force yet. A
// singular set can be copied but is not stored as the default.
void Comp_Trans::RunMenuItem (int id)
{
    double values[12];
    GetValues (values);
    if (id == 1)
    {
        juce::SystemClipboard::copyTextToClipboard (FormatTransformationLine (values));
    }
    else if (id == 2)
    {
        PasteText (Corvantix::ReadClipboardText());
    }
    else if (id == 3 && TransformationCls::IsInvertible (values))
    {
        for (int i = 0; i < 12; ++i)
            MySettings.programTrans[i] = values[i];
    }
}

void Comp_Trans::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || e.originalComponent != this)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, tr ("DlgTrans/Copy"));
    menu.addItem (2, tr ("DlgTrans/Paste"));
    menu.addItem (3, tr ("DlgTrans/Set As Default"));
    // The menu answers later, when the dialog may already be deleted, so the callback holds a safe
    // pointer. An id of 0 means the menu was dismissed.
    juce::Component::SafePointer<Comp_Trans> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                            juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 1, 1)),
                        [self] (int id) {
                            if (self != nullptr && id > 0)
                                self->RunMenuItem (id);
                        });
}

void Comp_Trans::ResizedContent (juce::Rectangle<int>& area)
{
    int y = area.getY() + 16;
    for (int row = 0; row < 4; ++row)
    {
        // The grid index follows the coefficient order, one number group per row: row 2, column 1
        // is index 7, captioned "B2:".
        for (int column = 0; column < 3; ++column)
            coefficients[(size_t) (row * 3 + column)].setBounds (area.getX() + columnX[column], y, 120, rowHeight);
        y += rowHeight + rowGap;
    }
    y += rowGap;
    separator.setBounds (area.getX(), y, area.getWidth(), 16);
    y += 16;
    enableButton.setBounds (area.getX() + 30, y, 70, 24);
    clearButton.setBounds (area.getX() + 110, y, 70, 24);
    redrawButton.setBounds (area.getX() + 190, y, 70, 24);
}
