#pragma once

#include "handlers/MachineFamily.h"

#include "core/Vector.h"

/** The View menu: the fixed view directions and the zoom of the 3D view,
    centring it on the machine position, the program or program zero,
    following the machine, the display switches, the four panels of the main
    form, snapping the main window to an edge of its display and resetting
    every window to its default size and place. Every command answers true to
    the dispatcher. Without a 3D view (or a main window) the commands that
    need it do nothing. Message thread. */
class ViewCommands : public MachineFamily
{
public:
    ViewCommands (const HandlerContext& context, MachineAccess& machine);

    bool view_Rotation (const CommandCall& call);
    bool view_Zoom (const CommandCall& call);
    bool view_ZoomPosition (const CommandCall& call);
    bool view_ZoomPart (const CommandCall& call);
    bool view_FollowPosition (const CommandCall& call);
    bool view_CenterZero (const CommandCall& call);
    bool view_ShowSwitch (const CommandCall& call);
    bool view_ShowPosition (const CommandCall& call);
    bool view_ShowObjects (const CommandCall& call);
    bool view_Panel (const CommandCall& call);
    bool view_Snap (const CommandCall& call);
    bool view_ResetWindows (const CommandCall& call);
    bool view_Refresh (const CommandCall& call);

    /** Pans the 3D view so that point is at the centre of the screen, shifted by offset. */
    void CenterViewOnPoint (const VECTOR& point, const VECTOR& offset);
    /** Centres on the listing's line position, else the machine position. */
    void CenterViewOnPosition();
    /** Centres on the middle of the loaded program's feed moves, else on program zero. */
    void CenterViewOnProgram();

    static constexpr double zoomFactor = 1.15;

    /** The main window's new bounds for a snap to an edge (0 left, 1 right,
        2 top, 3 bottom) of the user area; the bounds unchanged when the window
        is at that edge already. */
    static juce::Rectangle<int> Snapped (juce::Rectangle<int> window, juce::Rectangle<int> area, int edge);
    /** The main window's size after Reset Windows on a display of this user area. */
    static juce::Point<int> ResetSize (juce::Rectangle<int> area, bool shift, bool ctrl);

protected:
    void registerHandlers() override;

private:
    /** Minus the machine position on the axes the shown objects follow, while objects are shown. */
    VECTOR objectOffset (const VECTOR& axisLinks, bool objectsShown);
    VECTOR programZero();
    void mark (CommandID id, bool checked);
};
