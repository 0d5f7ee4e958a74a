#pragma once

#include "core/Position.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <array>
#include <functional>

/** What the coordinate setter gives back on OK: the nine axis values in
    millimetres and degrees, a flag per axis (1 or 0), and the rotation R
    with its flag. */
struct CoordSetterValues
{
    POSITION values;
    POSITION axisFlags;
    double rotation = 0.0;
    bool rotationFlag = false;
};

/** The question for one value per axis, each with a check mark saying
    whether the axis takes part, and optionally a rotation R. The opening
    command fills the rows (display units) and runs its own action with
    GetResult after OK; the dialog itself changes nothing. "Copy From" fills
    the nine axis rows from zero, the machine or work position, the work
    offset, or the loaded program's extents, centre or selected line; a
    source with an axis not defined changes nothing. Message thread. */
class Comp_Coord final : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    Comp_Coord (const juce::String& title, bool rotationRow, ProgramTransformTarget& target);

    /** The value field of a row: 0 to 8 the axes X ... W, 9 the rotation. */
    MySlider& GetAxisRow (int row) { return rows[(size_t) juce::jlimit (0, 9, row)].value; }
    /** Sets the rows from a start value (millimetres and degrees). */
    void SetStart (const CoordSetterValues& start);

    void OnOK() override;
    bool OnKeyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    const CoordSetterValues& GetResult() const noexcept { return result; }
    /** Told the result on OK (before the window closes and deletes the dialog). */
    std::function<void (const CoordSetterValues&)> onAccepted;
    MyComboBox& GetCopyFrom() noexcept { return copyFrom; }
    MyRadioButton& GetMark (int row) { return rows[(size_t) juce::jlimit (0, 9, row)].mark; }

private:
    struct Row
    {
        MySlider value;
        MyRadioButton mark;
    };
    /** Rows 0 to 8 from p (display units); false, nothing changed, when an axis is not finite. */
    bool setAxes (const POSITION& displayUnits);

    ProgramTransformTarget& target;
    bool rotationRow;
    bool programItems = false, lineItem = false;
    std::array<Row, 10> rows;
    MyComboBox copyFrom;
    CoordSetterValues result;
};
