#pragma once

#include "cuttingdata/CuttingDataCalc.h"
#include "tooltable/ToolPage.h"
#include "widgets/MyButton.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"

#include <array>

/** The "Speed & Feed" tab: a work material and its hardness, the cut (depth,
    width or pitch, profile), six values the operator may fix, and what the
    cutting data calculator recommends for the edited tool. "Set" copies the
    recommended spindle speed, feed and plunge feed into the tool; nothing
    else here writes into it.

    The calculator works in inches; the page shows the units setting's units
    (mm, m/min and mm/min, or in, ft/min and in/min) and converts on the way
    in and out. The material, depth, width and profile are kept in the
    settings at every calculation. */
class Comp_ToolTablePanelSpeedFeed : public ToolPage
{
public:
    Comp_ToolTablePanelSpeedFeed (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void Calculate();
    void resized() override;

    void ButtonClicked (MyBaseComp* sender) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    /** A value the calculator may take as fixed, with its box. */
    struct FixedRow
    {
        MySlider field;
        MyRadioButton fixed;
    };
    enum Fixed { surface, surfaceAdj, chip, chipAdj, feed, rpm, fixedCount };

    MyLabel title, adjustments;
    MyComboBox material;
    MySlider hardness;
    MySeparatorH separator1;
    MySlider cutDepth;
    MyLabel axialText;
    MySlider cutWidth;
    MyLabel radialText;
    MySlider profile;
    MyRadioButton hsm;
    MySeparatorH separator2;
    std::array<FixedRow, fixedCount> fixed;
    MyLabel feedPerRevText;
    MySeparatorH separatorFeed, separator3;
    enum Result { removalRate, power, torque, deflection, plunge, ramp, helix, resultCount };
    std::array<MyLabel, resultCount> results;
    MyButton setButton, calcButton;

    /** What "Set" stores: rpm, mm/min, mm/min. */
    double lastSpindle = 0, lastFeed = 0, lastPlunge = 0;

private:
    bool isTap() const noexcept;
    int selectedMaterial() const;
    void updateCalcEnabled();
    void outline (MySlider& field, bool flagged);
    /** "Set" and "Calc" under the results, the page's height to its view. */
    void placeButtons (int leftColumnEnd, int rightColumnEnd);

    static constexpr int buttonWidth = 40, buttonHeight = 22;
};
