#pragma once

#include "panels/Comp_PositionPanel.h"

/** The work position of one axis in display units, with the machine
    position in millimetres as an optional second value. */
class Comp_PositionPanelWork : public Comp_PositionPanel
{
public:
    explicit Comp_PositionPanelWork (int axis);

    void RefreshFrom (const Snapshot& positions) override;
    bool HasButtonCommand() override;
    bool GetMenuItem (int index, MenuItem& item) override;
};
