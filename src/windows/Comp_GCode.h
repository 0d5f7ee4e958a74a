#pragma once

#include "core/Position.h"
#include "windows/Comp_Sim.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>
#include <vector>

class CommandsCls;
class GCode_Vertices;

namespace Interpreter
{
class ProgramCls;
}

/** The program panel of the main window: the loaded program listed line by
    line, numbered and coloured, with multiple selection, bookmarks and
    searches, and the simulation slider below it. Selecting a line puts the
    simulation marker where the tool is at the end of that line and moves the
    slider; moving the slider selects the line being simulated; a run's
    executing line is followed without moving either. The listing only shows
    the program: it never changes its text.

    Rows are 0-based line numbers of the program (shown as row + 1). A row is
    fetched, decoded and coloured each time it is painted and nothing is kept,
    so a program of millions of lines scrolls as fast as a short one.

    The operations run on the message thread; SelectRowNoSimUpdateASync may
    be called from any thread and posts itself there. The selected lines are
    written under GetSelectedLinesLock's write lock, for the 3D view's drawing
    thread to read under its read lock. What the listing asks of the windows above it
    (the 3D view, the main window's keys) goes through its Host. */
class Comp_GCode : public juce::Component,
                   public juce::ListBoxModel,
                   public juce::KeyListener
{
public:
    /** The listing's calls into the windows above it; each does nothing by default. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The simulation marker of the 3D view: shown at p, or hidden. */
        virtual void SetSimPosition (bool shown, const POSITION& p) { juce::ignoreUnused (shown, p); }
        /** The 3D view repaints at its next frame. */
        virtual void RequestRepaint() {}
        /** The 3D view repaints now. */
        virtual void TriggerRepaint() {}
        /** Centres the 3D view on the selected line's position. */
        virtual void CenterViewOnPosition() {}
        /** A key the listing does not use: the main window's commands and the MDI line. */
        virtual bool KeyPressed (const juce::KeyPress& key, juce::Component* from) { juce::ignoreUnused (key, from); return false; }
        /** A jog key's state, for the main window's keyboard jog. */
        virtual bool KeyStateChanged (bool down, juce::Component* from) { juce::ignoreUnused (down, from); return false; }
    };

    /** The CommandIDs of the menus and the jog keys. */
    static constexpr int commandClose = 3, commandOpen = 4, commandCopy = 344, commandCopyLine = 345,
                         commandPaste = 346, commandStartFromLine = 358, commandMoveGroup = 643,
                         commandMoveToLine = 661, commandMoveToLineXY = 662, commandCameraToLineXY = 665,
                         firstJogCommand = 1001, lastJogCommand = 1052;

    Comp_GCode (Interpreter::ProgramCls& program, GCode_Vertices& toolpath, CommandsCls* commands);
    ~Comp_GCode() override;

    void SetHost (Host* h) noexcept { host = h != nullptr ? h : &noHost; }

    //==============================================================================
    /** After a program was opened, closed, imported or regenerated; shown false
        lists nothing (a load that cleared the toolpath). */
    void ProgramChanged (bool shown);
    void UpdateAppearance();

    int GetLineCount() const { return rowCount(); }
    /** First selected row, -1 when none. */
    int GetSelectedRow() const;
    /** The position of the selected line in program coordinates; undefined when none. */
    const POSITION& GetLinePosition() const noexcept { return linePosition; }
    void CopyLinePosition (POSITION& out, bool& valid) const;
    /** A defined position shows the simulation marker there; an undefined one hides it. */
    void SetLinePosition (const POSITION& p);

    void SelectRow (int row);
    /** Selects and centres without moving the slider or the marker; a row
        outside the program deselects all. */
    void SelectRowNoSimUpdate (int row);
    void SelectRowNoSimUpdateASync (int row);

    void LineNext();
    void LinePrevious();
    void LineNextPage();
    void LinePreviousPage();
    /** The slider moves by delta (with its notification). */
    void StepSimulation (double delta);

    void SetFindText (const juce::String& text) { findText = text; }
    const juce::String& GetFindText() const noexcept { return findText; }
    int FindNext (bool wrap);
    int FindComment (bool wrap);
    int FindToolChange (bool wrap);
    int FindSpindle (bool wrap);
    int FindToolChangeBefore (int row) const;
    int FindToolChangeAfter (int row) const;
    int FindSpindleBefore (int row) const;
    int FindSpindleAfter (int row, bool wrap) const;

    /** First or last bookmark (0-based row), 0 when there is none. */
    int GetFirstBookmark() const;
    int GetLastBookmark() const;
    void SelectNextBookmark();
    void SelectPreviousBookmark();
    void SelectAllBookmarks();
    void ToggleSelectedBookmarks();
    /** Toggles rows from <= r < to. */
    void ToggleBookmarks (int from, int to);
    void ClearBookmarks();
    bool IsBookmarked (int row) const { return bookmarkSet.count (row) != 0; }
    const juce::Array<int>& GetBookmarks() const noexcept { return bookmarks; }

    juce::ReadWriteLock& GetSelectedLinesLock() noexcept { return selectedLinesLock; }
    /** A caller on another thread holds the read lock. */
    int GetSelectedLineCount() const noexcept { return (int) selectedLines.size(); }
    /** Entry i of the selected lines, -1 outside. */
    int GetSelectedLine (int i) const noexcept;

    Comp_Sim& GetSim() noexcept { return simSlider; }
    juce::ListBox& GetListBox() noexcept { return listBox; }
    /** The 3D view repaints (the slider's notification). */
    void RequestViewRepaint() { host->RequestRepaint(); }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override { return rowCount(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

    /** The menus' result: the command runs when it is not 0. */
    void OnPopupMenuResult (int result);
    /** The items of the row menu (right click on a row) or the short menu. */
    juce::PopupMenu BuildMenu (bool rowMenu) const;

private:
    int rowCount() const;
    void centreOn (int row);
    void measureFonts();
    void toggle (int row);
    juce::String lineText (int row) const;
    juce::String trimmedLine (int row) const { return lineText (row).trim(); }
    int selected() const { return GetSelectedRow(); }
    bool programLoaded() const;
    void showMenu (bool rowMenu, const juce::MouseEvent& e);
    static void menuDone (int result, Comp_GCode* listing);
    void addCommandItem (juce::PopupMenu& menu, int id, bool withGroupName) const;

    Interpreter::ProgramCls& program;
    GCode_Vertices& toolpath;
    CommandsCls* commands;
    Host noHost;
    Host* host = &noHost;

    juce::String findText;
    bool programShown = true;
    POSITION linePosition = POSITION::Undefined();
    juce::ListBox listBox { "GCode", this };
    juce::Font lineNumberFont;
    juce::Font codeFont;
    float lineNumberDigitWidth = 0.0f;
    float gutterWidth = 0.0f;
    float codeDigitWidth = 0.0f;
    std::unordered_set<int> bookmarkSet;
    juce::Array<int> bookmarks;
    bool simulationFollowsSelection = true;
    Comp_Sim simSlider;
    juce::ReadWriteLock selectedLinesLock;
    std::vector<int> selectedLines;

    // What the last program change saw, so that reloading the same program keeps the bookmarks.
    int recordedLineCount = 0;
    std::wstring recordedFileName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Comp_GCode)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_GCode)
};
