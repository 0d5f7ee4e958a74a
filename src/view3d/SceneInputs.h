#pragma once

#include "core/Position.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The program lines the toolpath highlights and the 3D view reads on its
    GL thread: the lines selected in the listing under its read lock. */
class ToolpathSelection
{
public:
    virtual ~ToolpathSelection() = default;
    /** Calls visit for each selected line (at most limit of them) under the selection's lock. */
    virtual void ForEachSelectedLine (int limit, const std::function<void (int line)>& visit) = 0;
};

/** What a frame of the 3D view shows of the machine and the program, read on
    the message thread (where the machine state, the modal state and the
    tool table are read everywhere else) and handed to the renderer as one
    copy, so that the GL thread reads nothing that other threads change. */
struct SceneInputs
{
    /** Motor positions of the nine axes; undefined axes count as 0. */
    POSITION machine;
    /** The work position the machine reports (a change repaints the view). */
    POSITION work;
    /** Origin of the active work coordinate system (machine coordinates) and its rotations, degrees. */
    POSITION workOrigin;
    double workAngleXY = 0.0, workAngleUV = 0.0;
    POSITION g28, g30;
    /** The tool in the spindle and what the tool table says of it. */
    int tool = 0;
    double toolDiameter = 0.0, toolLength = 0.0;
    POSITION toolOffset;
    /** The loaded program simulated without error, with its extents. */
    bool programOk = false;
    POSITION allMin, allMax, feedMin, feedMax;
    /** The program line the controller runs (the toolpath before it shows as
        completed); -1 when no program runs. */
    int executingLine = -1;
};

/** Where the 3D view reads its inputs: the machine and the program of the
    application, or a test's. Message thread. */
class ViewSceneSource
{
public:
    virtual ~ViewSceneSource() = default;
    virtual void ReadInputs (SceneInputs& inputs) = 0;
    /** The lines selected in the program listing; null when none can be. */
    virtual ToolpathSelection* GetSelection() { return nullptr; }
    /** The profile folder, where the machine model "3dObj.txt" and its part
        folder "3dObj" lie; none: no model. Read by the scene build. */
    virtual juce::File GetProfileFolder() { return {}; }
};
