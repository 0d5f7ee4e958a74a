#pragma once

#include "tooltable/ToolPage.h"
#include "widgets/MyRadioButton.h"

#include <array>

/** The "Tool Change" tab: where this tool is changed (X, Y, Z), the switches
    that skip its change and its measuring, and its sensor offset. Writes at
    once, reports nothing; the other axes of the change position stay. */
class Comp_ToolTablePanelToolChange : public ToolPage
{
public:
    Comp_ToolTablePanelToolChange (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void resized() override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    MyLabel heading, positionHeading;
    std::array<MySlider, 3> position;
    MySeparatorH separator1;
    MyRadioButton skipChange, skipMeasure;
    MySeparatorH separator2;
    MyLabel sensorHeading;
    std::array<MySlider, 3> sensor;
};
