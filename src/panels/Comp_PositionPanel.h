#pragma once

#include "commands/CommandID.h"
#include "controllers/MachineStateCls.h"
#include "widgets/Comp_BasePanel.h"

class CommandsCls;
class Comp_Panel_Editor;

/** One axis row of the position display: one coordinate of one axis (work,
    machine, operator or G-code position, by kind), large, with the axis
    letter as its icon button. The icon runs the kind's button command, a
    right click offers the kind's commands and a double click opens a value
    editor whose entry sets the coordinate through a command. Values are read
    on the refresh of the set that holds the panel; the panel keeps no state
    of the machine. Kinds other than 1 to 4 make a plain panel that is never
    refreshed. Message thread only. */
class Comp_PositionPanel : public Comp_BasePanel,
                           public juce::ChangeListener
{
public:
    enum Kind { kindWork = 1, kindMachine = 2, kindOperator = 3, kindGCode = 4 };

    /** One entry of the panel's command menu. */
    struct MenuItem
    {
        CommandID group = 0;
        CommandID command = 0;
        bool editsValue = false;
    };

    Comp_PositionPanel (int axis, int kind);
    ~Comp_PositionPanel() override;

    int GetAxis() const noexcept { return axis; }
    int GetKind() const noexcept { return kind; }
    int GetRow() const noexcept { return row; }
    void SetRow (int r) noexcept { row = r; }
    /** The command table the icon, the menu and the editor run commands through; null: none. */
    void SetCommands (CommandsCls* table) noexcept { commands = table; }

    using Snapshot = MachineStateCls::PositionSnapshot;
    /** Shows the panel's value from the positions of one refresh; the plain panel shows nothing. */
    virtual void RefreshFrom (const Snapshot& positions) { juce::ignoreUnused (positions); }
    /** RefreshFrom with the machine state's current positions (kinds 1 to 4). */
    void RefreshUI() override;

    virtual bool HasButtonCommand() { return false; }
    virtual bool GetMenuItem (int index, MenuItem& item) { juce::ignoreUnused (index, item); return false; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void UpdateAppearance() override;
    void buttonClicked (juce::Button*) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void ShowPopupMenu (juce::Point<int> screenPosition) override;
    /** Opens the value editor for command, preset with value. */
    void ShowValueEditor (CommandID command, double value);

    /** What a committed entry becomes (NaN: nothing runs). An entry starting
        with "=" is relative to current. Expressions are evaluated when
        evaluate is set; otherwise the leading number counts. */
    static double EntryValue (const juce::String& text, double current, bool evaluate);
    /** The number a command receives for an entry on an axis: millimetres for
        linear axes in inch mode, truncated to 4 decimals below 200000. */
    static double CommandValue (double entry, int axis, bool inches);

    /** The colour of the icon for a machine position p (mm) of the axis. */
    static juce::Colour LimitColour (int axis, double p);

protected:
    /** Colour applied only when it differs from the current one. */
    void ApplyTextColour (juce::Colour c);
    void ApplyIconColour (juce::Colour c);
    void RunMenuItem (int index);
    /** Work and machine kinds: second value, bar range and icon colour from the machine position. */
    void ShowMachineExtras (const Snapshot& positions);

private:
    void setIcon (juce::Colour c);
    /** Runs the editor's command with its entry (an entry that does not evaluate runs nothing). */
    void commitEntry (Comp_Panel_Editor& editor);

    int axis;
    int kind;
    int row = -1;
    CommandsCls* commands = nullptr;
    juce::MemoryBlock iconData;
    juce::Colour iconColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_PositionPanel)
};
