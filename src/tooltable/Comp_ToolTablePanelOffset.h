#pragma once

#include "tooltable/ToolPage.h"

#include <array>

/** The "Offset" tab: the tool's offset on each of the nine axes. Linear
    offsets are kept in millimetres and shown in the units setting; A, B, C
    in degrees as they are. Writes at once, reports nothing. */
class Comp_ToolTablePanelOffset : public ToolPage
{
public:
    Comp_ToolTablePanelOffset (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void resized() override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    static bool IsRotary (int axis) noexcept { return axis >= 3 && axis <= 5; }

    MyLabel heading;
    std::array<MySlider, 9> axes;
};

/** The "Custom" tab: the six free parameters of the tool, as typed. */
class Comp_ToolTablePanelCustom : public ToolPage
{
public:
    Comp_ToolTablePanelCustom (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void resized() override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    MyLabel heading;
    std::array<MySlider, 6> params;
};
