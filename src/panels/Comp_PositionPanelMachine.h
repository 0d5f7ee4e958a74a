#pragma once

#include "panels/Comp_PositionPanel.h"

/** The machine (motor) position of one axis in display units. */
class Comp_PositionPanelMachine : public Comp_PositionPanel
{
public:
    explicit Comp_PositionPanelMachine (int axis);

    void RefreshFrom (const Snapshot& positions) override;
    bool HasButtonCommand() override;
    bool GetMenuItem (int index, MenuItem& item) override;
    /** The machine panel never shows a second value. */
    void ShowValueLabel (bool) override {}
};
