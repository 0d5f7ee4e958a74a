#pragma once

#include "panels/Comp_PositionPanel.h"

/** The operator position of one axis (machine position plus the operator
    offset) in display units; the X, A and U panels show the remaining
    distance of their axis group as the second value. */
class Comp_PositionPanelOperator : public Comp_PositionPanel
{
public:
    explicit Comp_PositionPanelOperator (int axis);

    void RefreshFrom (const Snapshot& positions) override;
    bool HasButtonCommand() override { return true; }
    bool GetMenuItem (int index, MenuItem& item) override;
};
