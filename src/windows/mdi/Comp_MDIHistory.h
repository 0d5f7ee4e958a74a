#pragma once

#include "windows/mdi/MdiHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CommandsCls;

/** The MDI history as a list in a call-out box under the MDI line: Up and
    Down move the selection, Return takes the selected entry into the line,
    Delete removes it, Page Up and Page Down move it one place. Clicks only
    select. Entries changed here change the line's history directly.

    The safety keys (Emergency Stop, Stop, Pause) act while the list is open,
    as in the main window; Escape also closes the box. The list tells its
    listener that it closes when it is destroyed. Message thread only. */
class Comp_MDIHistory : public juce::Component,
                        public juce::ListBoxModel,
                        public juce::KeyListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void HistoryItemChosen (const juce::String& text, int command) = 0;
        virtual void HistoryClosed() = 0;
    };

    static constexpr int rowHeight = 22;

    /** history: the MDI line's, not owned; commands: for the safety keys (may be null). */
    Comp_MDIHistory (MdiHistory* history, CommandsCls* commands);
    ~Comp_MDIHistory() override;

    void SetListener (Listener* l) noexcept { listener = l; }
    /** The line goes away while the box is open: nothing of it is touched again. */
    void Detach();
    juce::ListBox& GetList() noexcept { return list; }

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override {}

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    bool keyStateChanged (bool, juce::Component*) override;

    /** The text a row shows: the entry's lines joined by " | ". */
    static juce::String RowText (const juce::String& entryText);

private:
    /** Leaves Return, Delete, Page Up and Page Down to the history. */
    class MyListbox : public juce::ListBox
    {
    public:
        using juce::ListBox::ListBox;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    MyListbox list { "History", nullptr };
    MdiHistory* history;
    CommandsCls* commands;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_MDIHistory)
};
