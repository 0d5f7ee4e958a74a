/*
 * Implements four dialogs that each add one step to the program transformation. The base class
 * lays out the rows and owns the OK sequence: it tries Apply on a copy, pushes the undo entry and
 * then runs the same Apply on the live transformation. The derived classes supply their widgets,
 * Apply and IsNeutral. The shift dialog also has a choice list whose entries CopyFromValues turns
 * into slider values, so OK need not know where the numbers came from. Its sliders hold display
 * units, while Apply and the choice calculation work in millimetres.
 */
#include "windows/dialogs/Comp_TransformSteps.h"

#include "core/AppServices.h"
#include "interpreter/state/TransformationCls.h"

#include <cmath>

namespace
{
constexpr int rowHeight = 22;
constexpr int rowGap = 8;
constexpr int topGap = 11;
constexpr int unitsWidth = 100;

juce::String tr (const char* key) { return Corvantix::Translate (key); }
}

Comp_TransformStep::Comp_TransformStep (ProgramTransformTarget& t) : Comp_WithButtons (true, true), target (t) {}

// Enters the slider in both row arrays, which must stay parallel because ResizedContent reads them
// with one index. They hold plain pointers, so the slider has to live as long as the dialog.
void Comp_TransformStep::AddSlider (MySlider& slider, const juce::String& caption, double min, double max,
                                    double interval, double step, double drag, double value, const juce::String& units,
                                    int width)
{
    slider.SetCaption (caption);
    slider.SetRange (min, max, interval, step, drag);
    slider.SetValue (value);
    slider.preferredWidth = width;
    slider.SetListener (this);
    auto& unitsLabel = slider.GetUnitsLabel();
    unitsLabel.setText (units, juce::dontSendNotification);
    // An attached label follows its owner's position; detaching it lets ResizedContent place the
    // units to the right of the slider.
    unitsLabel.attachToComponent (nullptr, false);
    addAndMakeVisible (unitsLabel);
    addAndMakeVisible (slider);
    rows.add (&slider);
    rowWidgets.add (&slider);
}

void Comp_TransformStep::ResizedContent (juce::Rectangle<int>& area)
{
    int y = area.getY() + topGap;
    for (int i = 0; i < rows.size(); ++i)
    {
        auto* widget = rowWidgets[i];
        const int width = widget->preferredWidth > 0 ? widget->preferredWidth : 150;
        rows[i]->setBounds (area.getX() + controlX, y, width, widget->preferredHeight);
        auto& units = widget->GetUnitsLabel();
        // Only labels added by AddSlider are children of the dialog. The mirror rows never add
        // theirs, so they are left alone here.
        if (units.getParentComponent() == this)
            units.setBounds (area.getX() + controlX + width + 4, y, unitsWidth, widget->preferredHeight);
        y += widget->preferredHeight + rowGap;
    }
}

void Comp_TransformStep::OnOK()
{
    TransformationCls& t = target.GetTransformation();
    // Apply returns false when nothing changed, which for neutral values would look like a
    // refusal; they therefore skip the trial.
    if (! IsNeutral())
    {
        // The trial on a copy comes before PushUndo, so a refused step leaves neither a changed
        // transformation nor an undo entry.
        TransformationCls trial (t);
        if (! Apply (trial))
        {
            target.ShowRefusal (GetTitle(), tr ("DlgTrans/The transformation would not be invertible; nothing was changed."));
            KeepOpenAfterOk();
            return;
        }
    }
    // The entry must be taken before the step is applied, or undo would return to the changed
    // state. Neutral values push an entry as well.
    target.PushUndo();
    if (Apply (t))
        target.RedrawIfAuto();
}

//==============================================================================
Comp_Mirror::Comp_Mirror (ProgramTransformTarget& t) : Comp_TransformStep (t)
{
    setName ("Mirror");
    SetTitle (tr ("DlgMirror/Mirror"));
    static const char* const captions[3] = { "X:", "Y:", "Z:" };
    for (size_t i = 0; i < axes.size(); ++i)
    {
        axes[i].SetCaption (captions[i]);
        axes[i].AddButton ({}, false, false, 110);
        axes[i].preferredWidth = 80;
        axes[i].SetListener (this);
        addAndMakeVisible (axes[i]);
        // Radio rows cannot go through AddSlider, so they are entered in both arrays by hand, in
        // the same order.
        rows.add (&axes[i]);
        rowWidgets.add (&axes[i]);
    }
    setSize (200, 175);
}

bool Comp_Mirror::IsNeutral() const
{
    for (const auto& a : axes)
        if (a.GetToggleState (0) == 1)
            return false;
    return true;
}

bool Comp_Mirror::Apply (TransformationCls& t)
{
    return t.Mirror (axes[0].GetToggleState (0) == 1, axes[1].GetToggleState (0) == 1, axes[2].GetToggleState (0) == 1);
}

//==============================================================================
Comp_Rotate::Comp_Rotate (ProgramTransformTarget& t) : Comp_TransformStep (t)
{
    setName ("Rotate");
    SetTitle (tr ("DlgRotate/Rotate"));
    controlX = 80;
    AddSlider (planeXY, tr ("DlgRotate/XY Plane") + ":", -360, 360, 0.001, 1, 180, 0, juce::CharPointer_UTF8 ("\xc2\xb0"), 150);
    AddSlider (planeYZ, tr ("DlgRotate/YZ Plane") + ":", -360, 360, 0.001, 1, 180, 0, juce::CharPointer_UTF8 ("\xc2\xb0"), 150);
    AddSlider (planeZX, tr ("DlgRotate/ZX Plane") + ":", -360, 360, 0.001, 1, 180, 0, juce::CharPointer_UTF8 ("\xc2\xb0"), 150);
    setSize (280, 180);
}

// The comparison is with exactly 0, so a full turn of 360 does not count as neutral and goes
// through the trial in OnOK.
bool Comp_Rotate::IsNeutral() const { return planeXY.GetValue() == 0 && planeYZ.GetValue() == 0 && planeZX.GetValue() == 0; }

bool Comp_Rotate::Apply (TransformationCls& t)
{
    // The arguments go by axis X, Y, Z and not in the order of the sliders: 90 in the XY slider is
    // passed third, as the turn about Z.
    return t.Rotate (planeYZ.GetValue(), planeZX.GetValue(), planeXY.GetValue());
}

//==============================================================================
Comp_Scale::Comp_Scale (ProgramTransformTarget& t) : Comp_TransformStep (t)
{
    setName ("Scale");
    SetTitle (tr ("DlgScale/Scale"));
    static const char* const captions[3] = { "X:", "Y:", "Z:" };
    // The range starts above zero, but small factors still multiply: 0.0001 on all three axes
    // scales the determinant by 1e-12, so the trial in OnOK remains necessary.
    for (size_t i = 0; i < factors.size(); ++i)
        AddSlider (factors[i], captions[i], 0.0001, 1000, 0.0001, 0.1, 10, 1.0, "x", 150);
    setSize (280, 183);
}

bool Comp_Scale::IsNeutral() const
{
    for (const auto& f : factors)
        if (f.GetValue() != 1.0)
            return false;
    return true;
}

bool Comp_Scale::Apply (TransformationCls& t)
{
    return t.Scale (factors[0].GetValue(), factors[1].GetValue(), factors[2].GetValue());
}

//==============================================================================
Comp_Shift::Comp_Shift (ProgramTransformTarget& t) : Comp_TransformStep (t)
{
    setName ("Shift");
    SetTitle (tr ("DlgShift/Shift"));
    static const char* const captions[3] = { "X:", "Y:", "Z:" };
    for (size_t i = 0; i < shift.size(); ++i)
        AddSlider (shift[i], captions[i], -100000, 100000, 0.0001, 1, 100, 0, GetUnitsSuffix(), 150);

    static const char* const entries[10] = {
        "DlgShift/Zero", "DlgShift/Extents To Zero", "DlgShift/Extents To Position", "DlgShift/Extents To Camera",
        "DlgShift/Center To Zero", "DlgShift/Center To Position", "DlgShift/Center To Camera",
        "DlgShift/G-Code Line To Zero", "DlgShift/G-Code Line To Position", "DlgShift/G-Code Line To Camera"
    };
    copyFrom.SetCaption (tr ("DlgShift/Copy From") + ":");
    // Ids run from 1 to 10 in the order of the entries, and CopyFromValues computes its case from
    // that number. Reordering the entries changes what each one does.
    for (int i = 0; i < 10; ++i)
        copyFrom.addItem (tr (entries[i]), i + 1);
    copyFrom.SetSelectedId (0);
    copyFrom.SetListener (this);
    addAndMakeVisible (copyFrom);
    setSize (280, 223);
}

void Comp_Shift::ResizedContent (juce::Rectangle<int>& area)
{
    // The base layout must run first, because the choice list is placed below the bottom edge it
    // gives the Z slider. The list is not in the row arrays.
    Comp_TransformStep::ResizedContent (area);
    const int y = shift[2].getBottom() + rowGap + rowGap;
    copyFrom.setBounds (area.getX() + controlX, y, 150, rowHeight);
}

// The one place where slider values become millimetres, so IsNeutral and Apply judge the same
// numbers.
double Comp_Shift::shiftMm (int axis) const { return FromDisplayUnits (shift[(size_t) axis].GetValue()); }

bool Comp_Shift::IsNeutral() const { return shiftMm (0) == 0 && shiftMm (1) == 0 && shiftMm (2) == 0; }

bool Comp_Shift::Apply (TransformationCls& t) { return t.Shift (shiftMm (0), shiftMm (1), shiftMm (2)); }

void Comp_Shift::ValueChangedDouble (MyBaseComp*, double)
{
    // An edited value forgets the choice, so that the same entry can be chosen again.
    copyFrom.SetSelectedId (0);
}

bool Comp_Shift::CopyFromValues (int id, double out[3])
{
    const TransformationCls& t = target.GetTransformation();
    if (id == 1)
    {
        // The negated translation cancels the one in force: a shift of 5 in X gives -5. This is
        // the only choice that can return a Z other than 0.
        out[0] = -t.GetShiftX();
        out[1] = -t.GetShiftY();
        out[2] = -t.GetShiftZ();
        return true;
    }
    if (id < 2 || id > 10)
        return false;

    // The source point: extents corner (2-4), extents centre (5-7) or line (8-10).
    POSITION source;
    // Three destinations per source: id 6 gives group 1 and destination 1, the centre to the
    // machine position; id 10 gives 2 and 2, the selected line to the camera point.
    const int group = (id - 2) / 3, destination = (id - 2) % 3;
    if (group < 2)
    {
        POSITION minimum, maximum;
        if (! target.GetExtents (minimum, maximum))
            return false;
        const POSITION lo = target.MachineToShiftFrame (minimum);
        if (! IsDefinedOnAllAxes (lo))
            return false;
        source = lo;
        if (group == 1)
        {
            const POSITION hi = target.MachineToShiftFrame (maximum);
            if (! IsDefinedOnAllAxes (hi))
                return false;
            // Only X and Y are averaged, so corners at X 10 and 50 give 30. Z can be 0 because the
            // result never uses it.
            source.SetXYZ (VECTOR ((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0.0));
        }
    }
    else
    {
        const POSITION line = target.GetSelectedLinePosition();
        if (! IsDefinedOnAllAxes (line))
            return false;
        source = target.MachineToShiftFrame (line);
    }

    // The place it goes to: the work origin, the machine or the camera point.
    double toX = 0, toY = 0;
    // Destination 0 is the work origin, for which the target coordinates simply stay 0.
    if (destination > 0)
    {
        POSITION machine = target.GetMachinePosition();
        if (! IsDefinedOnAllAxes (machine))
            return false;
        if (destination == 2)
        {
            const POSITION offset = target.GetCameraOffsetAt (machine[2]);
            // Starting from a zero position keeps the axes beyond XYZ defined, so the check below
            // fails only for an undefined camera offset or sum.
            POSITION camera = POSITION::Zero();
            camera.SetXYZ (VECTOR (machine[0] + offset[0], machine[1] + offset[1], machine[2]));
            machine = camera;
            if (! IsDefinedOnAllAxes (machine))
                return false;
        }
        // Source and destination must be in the same frame, or their difference would not be a
        // shift.
        const POSITION work = target.MachineToShiftFrame (machine);
        toX = work[0];
        toY = work[1];
    }
    // Destination minus source: a source at X 20 that goes to X 5 gives -15. Z is left where it
    // is.
    out[0] = toX - source[0];
    out[1] = toY - source[1];
    out[2] = 0.0;
    return std::isfinite (out[0]) && std::isfinite (out[1]);
}

void Comp_Shift::ValueChangedInt (MyBaseComp* sender, int32_t id)
{
    if (sender != &copyFrom)
        return;
    double values[3];
    // Id 0, no choice, fails here too, so clearing the list never overwrites the sliders. A choice
    // whose positions are undefined also leaves them as they were.
    if (! CopyFromValues (id, values))
        return;
    for (size_t i = 0; i < shift.size(); ++i)
        shift[i].SetValue (ToDisplayUnits (values[i]));
}
