#pragma once

#include "core/Position.h"
#include "panels/Comp_PositionPanel.h"

#include <functional>

/** The coordinate of one axis in the stored position of the program line
    selected in the G-code window, with the program's extents as the bar. */
class Comp_PositionPanelGCode : public Comp_PositionPanel
{
public:
    /** The stored position of the selected line (mm, degrees). */
    using LinePositionFn = std::function<POSITION()>;

    explicit Comp_PositionPanelGCode (int axis);

    /** Where the selected line's position comes from; unset: no line (---). */
    void SetLinePositionSource (LinePositionFn source) { linePosition = std::move (source); }

    void RefreshFrom (const Snapshot& positions) override;
    /** The G-code panel never shows a second value. */
    void ShowValueLabel (bool) override {}

private:
    LinePositionFn linePosition;
};
