#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <array>

/** The four one-step program transformation dialogs: mirror, rotate, scale
    and shift. Each OK stores the transformation in force on the undo list and
    then applies its step on top of it (so steps compose, and "Program/Undo"
    takes one back); every opening starts from the neutral values.

    Values that change nothing (no mirror flag, factors 1, shift 0) are
    accepted and change nothing. A step that would leave the program singular
    (a scale factor so small that the determinant falls below 1e-9) is refused
    with a message and the dialog stays open; the transformation is unchanged.
    OK reads the values the widgets show, so an edit that was not confirmed
    with Return is not lost. Message thread. */
class Comp_TransformStep : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    explicit Comp_TransformStep (ProgramTransformTarget& target);

    void OnOK() override;
    void ResizedContent (juce::Rectangle<int>& area) override;

protected:
    /** Applies the step to t; false when t did not change. */
    virtual bool Apply (TransformationCls& t) = 0;
    /** True when the values shown leave the transformation as it is. */
    virtual bool IsNeutral() const = 0;

    /** Adds a slider row with caption, range and units text. */
    void AddSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval,
                    double step, double drag, double value, const juce::String& units, int width);

    ProgramTransformTarget& target;
    /** The rows laid out in order; the control column starts at controlX. */
    juce::Array<juce::Component*> rows;
    juce::Array<MyBaseComp*> rowWidgets;
    int controlX = 60;
};

class Comp_Mirror final : public Comp_TransformStep
{
public:
    explicit Comp_Mirror (ProgramTransformTarget& target);
    std::array<MyRadioButton, 3> axes;

private:
    bool Apply (TransformationCls& t) override;
    bool IsNeutral() const override;
};

class Comp_Rotate final : public Comp_TransformStep
{
public:
    explicit Comp_Rotate (ProgramTransformTarget& target);
    /** Captioned XY, YZ and ZX plane: the rotations about Z, X and Y. */
    MySlider planeXY, planeYZ, planeZX;

private:
    bool Apply (TransformationCls& t) override;
    bool IsNeutral() const override;
};

class Comp_Scale final : public Comp_TransformStep
{
public:
    explicit Comp_Scale (ProgramTransformTarget& target);
    std::array<MySlider, 3> factors;

private:
    bool Apply (TransformationCls& t) override;
    bool IsNeutral() const override;
};

/** The shift, typed in display units and applied in millimetres, or taken
    from a "Copy From" choice: the program's extents corner, its centre or the
    selected line moved to the work origin, the machine position or the
    camera point, or the translation in force cancelled ("Zero"). */
class Comp_Shift final : public Comp_TransformStep
{
public:
    explicit Comp_Shift (ProgramTransformTarget& target);
    void ResizedContent (juce::Rectangle<int>& area) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    /** The shift of a Copy From choice (ids 1 to 10), millimetres; false when
        a position it needs is not defined. */
    bool CopyFromValues (int id, double shift[3]);

    std::array<MySlider, 3> shift;
    MyComboBox copyFrom;

private:
    bool Apply (TransformationCls& t) override;
    bool IsNeutral() const override;
    double shiftMm (int axis) const;
};
