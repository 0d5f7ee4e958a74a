#pragma once

#include "core/Position.h"
#include "core/Vector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The windows the Program, View and Machine commands steer, as the command
    handlers see them. Each is reached through HandlerHost and is null while
    the window does not exist (before the main form is made, or a component
    still to come): the handlers then do nothing. Message thread. */

/** The program listing: selection, searches, bookmarks, the simulation
    slider and the MDI line. Rows are 0-based program lines. */
class ProgramListing
{
public:
    virtual ~ProgramListing() = default;

    virtual void SelectNextLine() = 0;
    virtual void SelectNextPage() = 0;
    virtual void SelectPreviousLine() = 0;
    virtual void SelectPreviousPage() = 0;
    /** Moves the simulation slider by delta (a fraction of the program's length). */
    virtual void StepSimulation (double delta) = 0;

    virtual void FindNext (bool wrap) = 0;
    virtual void FindComment (bool wrap) = 0;
    virtual void FindToolChange (bool wrap) = 0;
    virtual void FindSpindle (bool wrap) = 0;
    /** The row of the nearest tool-change (spindle) line at or above row, or
        the next one below it (no wrap); -1 when there is none. */
    virtual int FindToolChangeBackward (int row) = 0;
    virtual int FindToolChangeForward (int row) = 0;
    virtual int FindSpindleBackward (int row) = 0;
    virtual int FindSpindleForward (int row) = 0;

    virtual void SetMDIFocus() = 0;
    virtual void ShowMDIHistory() = 0;
    virtual void ClearMDIHistory() = 0;

    virtual void SelectNextBookmark() = 0;
    virtual void SelectPreviousBookmark() = 0;
    virtual void SelectAllBookmarks() = 0;
    virtual void ToggleSelectedBookmarks() = 0;
    virtual void ClearBookmarks() = 0;
    /** Toggles the bookmarks of rows first to last, both included. */
    virtual void ToggleBookmarks (int first, int last) = 0;

    virtual int GetLineCount() = 0;
    /** The first selected row; -1 when none. */
    virtual int GetSelectedLine() = 0;
    /** The position marked for the selected line; false when there is none. */
    virtual bool CopyLinePosition (POSITION& position) = 0;
    virtual void SetLinePosition (const POSITION& position) = 0;
};

/** The 3D view's camera, in the renderer's own float values (angles in
    radians); the view stores rotation, pan and field of view in the settings. */
class View3D
{
public:
    struct Camera
    {
        VECTOR rotation;            ///< x, y, z angles
        VECTOR pan;
        double fieldOfView = 0.0;
        VECTOR cameraPosition;      ///< its z is the viewing distance
        VECTOR viewCenter;
        VECTOR modelRotation;
        VECTOR modelScale { 1.0, 1.0, 1.0 };
        VECTOR axisLinks;           ///< non-zero: the machine objects move with that axis
    };

    virtual ~View3D() = default;

    /** The renderer's positions brought up to date, then its camera values. */
    virtual Camera GetCamera() = 0;
    virtual void SetRotation (const VECTOR& angles) = 0;
    virtual void SetPan (double x, double y) = 0;
    virtual void SetFieldOfView (double radians) = 0;
    virtual void SetViewCenter (const VECTOR& centre) = 0;
    virtual void ResetToolpathHistory() = 0;
    virtual void TriggerRepaint() = 0;
};

/** The operator panels of the main layout's left column. */
class OperatorPanels
{
public:
    virtual ~OperatorPanels() = default;

    virtual int GetPositionTab() = 0;
    /** An index below 0 or beyond the last tab is ignored. */
    virtual void SetPositionTab (int tab) = 0;
    /** Flips the second value line of the current tab's axis panels; false when the tab has none. */
    virtual bool ToggleDoubleValue() = 0;
    /** The command an axis panel of the current tab runs for a click (edit
        false) or a value edit; 0 when the panel is missing or takes none. */
    virtual int GetAxisPanelCommand (int axis, bool edit) = 0;
    /** Opens the axis panel's value editor for the command with the panel's value. */
    virtual bool ShowAxisValueEditor (int axis, int commandId) = 0;

    virtual int GetStateTab() = 0;
    virtual int GetStateTabCount() = 0;
    virtual void SetStateTab (int tab) = 0;

    /** Opens the jog panel's value editor for the jog speed command. */
    virtual bool ShowJogSpeedEditor (int commandId) = 0;
    /** Whether the feed (spindle false) or the spindle override panel shows its extra controls. */
    virtual bool AreOverrideControlsShown (bool spindle) = 0;
    virtual void ShowOverrideControls (bool spindle, bool show) = 0;
};

/** The main window and its four panels. */
class MainWindowControl
{
public:
    enum class Panel { left, view3d, utilities, right };

    virtual ~MainWindowControl() = default;

    virtual void ShowPanel (Panel panel, bool shown) = 0;
    virtual bool IsFullScreen() = 0;
    virtual void LeaveFullScreen() = 0;
    virtual juce::Rectangle<int> GetBounds() = 0;
    virtual void SetBounds (juce::Rectangle<int> bounds) = 0;
    /** The user area of the display that holds the point (the nearest one), or
        of the first display; empty when the desktop has none. */
    virtual juce::Rectangle<int> GetUserArea (juce::Point<int> point) = 0;
    virtual juce::Rectangle<int> GetFirstUserArea() = 0;
    /** The main layout's bar sizes applied from the settings. */
    virtual void ApplyBarSizes() = 0;
};

/** The editors and dialogs the commands open. Each answers false when it
    cannot be opened now (one of its kind is open, or it does not exist in
    this build); a modal dialog tells its end to done on the message thread. */
class HandlerDialogs
{
public:
    /** What the coordinate setter starts with and gives back on OK. */
    struct Coordinates
    {
        POSITION values;
        POSITION axisFlags;
        double rotation = 0.0;
        bool rotationFlag = false;
    };

    virtual ~HandlerDialogs() = default;

    virtual bool ShowEditor() = 0;
    /** The find dialog; on OK it has set the listing's find text. */
    virtual bool ShowFind (std::function<void (bool confirmed)> done) = 0;
    /** Transformation windows: 0 transformation, 1 shift, 2 scale, 3 rotate, 4 mirror, 5 points, 6 warp. */
    virtual bool ShowTransformWindow (int kind) = 0;
    virtual bool ShowToolTable() = 0;
    virtual bool ShowCoordinateSystems() = 0;
    /** The coordinate setter titled title, with the rotation row when asked. */
    virtual bool ShowCoordinateSetter (const juce::String& title, bool rotationRow, const Coordinates& initial,
                                       std::function<void (bool confirmed, const Coordinates& values)> done) = 0;
    virtual bool ShowCameraOffset (std::function<void (bool confirmed)> done) = 0;
    virtual bool ShowControllerParameters (std::function<void()> done) = 0;
    /** The main form's camera operation; it does nothing yet. */
    virtual bool ShowCamera() { return false; }
    /** A modal OK/Cancel question; true on OK. */
    virtual bool AskOkCancel (const juce::String& title, const juce::String& text) = 0;
};
