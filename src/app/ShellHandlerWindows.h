#pragma once

#include "handlers/HandlerWindows.h"

class Comp_OpenGL;
class MainForm;
class MainWindow;

/** The main form's windows as the Program, View and Machine commands steer
    them: the program listing, the operator panels of the left column, the
    main window with its panels, and the editors and dialogs the form opens.
    A dialog that does not exist in this build answers false. Each adapter
    holds the form (and the window) it was made for; the application makes
    them with the form and drops them before the form goes. Message thread. */
class ShellListing final : public ProgramListing
{
public:
    explicit ShellListing (MainForm& form) : form (form) {}

    void SelectNextLine() override;
    void SelectNextPage() override;
    void SelectPreviousLine() override;
    void SelectPreviousPage() override;
    void StepSimulation (double delta) override;
    void FindNext (bool wrap) override;
    void FindComment (bool wrap) override;
    void FindToolChange (bool wrap) override;
    void FindSpindle (bool wrap) override;
    int FindToolChangeBackward (int row) override;
    int FindToolChangeForward (int row) override;
    int FindSpindleBackward (int row) override;
    int FindSpindleForward (int row) override;
    void SetMDIFocus() override;
    void ShowMDIHistory() override;
    void ClearMDIHistory() override;
    void SelectNextBookmark() override;
    void SelectPreviousBookmark() override;
    void SelectAllBookmarks() override;
    void ToggleSelectedBookmarks() override;
    void ClearBookmarks() override;
    void ToggleBookmarks (int first, int last) override;
    int GetLineCount() override;
    int GetSelectedLine() override;
    bool CopyLinePosition (POSITION& position) override;
    void SetLinePosition (const POSITION& position) override;

private:
    MainForm& form;
};

/** The main layout's 3D view as the View commands turn, pan and zoom it. */
class ShellView3D final : public View3D
{
public:
    explicit ShellView3D (Comp_OpenGL& view) : view (view) {}

    Camera GetCamera() override;
    void SetRotation (const VECTOR& angles) override;
    void SetPan (double x, double y) override;
    void SetFieldOfView (double radians) override;
    void SetViewCenter (const VECTOR& centre) override;
    void ResetToolpathHistory() override;
    void TriggerRepaint() override;

private:
    Comp_OpenGL& view;
};

class ShellPanels final : public OperatorPanels
{
public:
    explicit ShellPanels (MainForm& form) : form (form) {}

    int GetPositionTab() override;
    void SetPositionTab (int tab) override;
    bool ToggleDoubleValue() override;
    int GetAxisPanelCommand (int axis, bool edit) override;
    bool ShowAxisValueEditor (int axis, int commandId) override;
    int GetStateTab() override;
    int GetStateTabCount() override;
    void SetStateTab (int tab) override;
    bool ShowJogSpeedEditor (int commandId) override;
    bool AreOverrideControlsShown (bool spindle) override;
    void ShowOverrideControls (bool spindle, bool show) override;

private:
    MainForm& form;
};

class ShellMainWindow final : public MainWindowControl
{
public:
    ShellMainWindow (MainForm& form, juce::DocumentWindow& window) : form (form), window (window) {}

    void ShowPanel (Panel panel, bool shown) override;
    bool IsFullScreen() override;
    void LeaveFullScreen() override;
    juce::Rectangle<int> GetBounds() override;
    void SetBounds (juce::Rectangle<int> bounds) override;
    juce::Rectangle<int> GetUserArea (juce::Point<int> point) override;
    juce::Rectangle<int> GetFirstUserArea() override;
    void ApplyBarSizes() override;

private:
    MainForm& form;
    juce::DocumentWindow& window;
};

class ShellDialogs final : public HandlerDialogs
{
public:
    explicit ShellDialogs (MainForm& form) : form (form) {}

    bool ShowEditor() override;
    bool ShowFind (std::function<void (bool confirmed)> done) override;
    bool ShowTransformWindow (int kind) override;
    bool ShowToolTable() override;
    bool ShowCoordinateSystems() override;
    bool ShowCoordinateSetter (const juce::String& title, bool rotationRow, const Coordinates& initial,
                               std::function<void (bool confirmed, const Coordinates& values)> done) override;
    bool ShowCameraOffset (std::function<void (bool confirmed)> done) override;
    bool ShowControllerParameters (std::function<void()> done) override;
    bool AskOkCancel (const juce::String& title, const juce::String& text) override;

private:
    MainForm& form;
};
