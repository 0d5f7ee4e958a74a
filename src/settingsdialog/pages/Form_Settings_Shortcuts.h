#pragma once

#include "settingsdialog/Form_SettingsBase.h"

struct ShortcutEntry;

/** The commands' triggers as a table over the dialog's shortcut list, one
    row per listed command, columns Action, Code (a key pressed in the cell
    becomes the shortcut; a double click clears the row's triggers), MDI (the
    code is taken when the cell loses the focus) and Pin (a chooser of input
    or jog codes). A trigger that another row already has marks the row as
    conflicting: it shows red and keeps no trigger on OK. Conflicts are
    decided once, for the edited row, when it is edited. The page edits the
    dialog's list, not the settings copy. */
class Form_Settings_Shortcuts : public Form_SettingsBase, public juce::TableListBoxModel
{
public:
    /** The Code and MDI cells' editor. */
    class MyKeyCode : public juce::TextEditor, public juce::KeyListener
    {
    public:
        explicit MyKeyCode (Form_Settings_Shortcuts& page);
        ~MyKeyCode() override;
        void Assign (int row, int column, bool capture);
        void mouseDown (const juce::MouseEvent&) override;
        void focusGained (FocusChangeType) override {}
        void focusLost (FocusChangeType) override;
        using juce::TextEditor::keyPressed;
        bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
        int GetRow() const noexcept { return row; }

    private:
        Form_Settings_Shortcuts& page;
        int row = -1, column = 0;
        bool capture = false;
    };

    /** The Pin cell's chooser. */
    class MyInputCombo : public juce::ComboBox, private juce::ComboBox::Listener
    {
    public:
        explicit MyInputCombo (Form_Settings_Shortcuts& page);
        ~MyInputCombo() override;
        void Fill (const ShortcutEntry& entry, int row, int column);
        int GetRow() const noexcept { return row; }

    private:
        void comboBoxChanged (juce::ComboBox*) override;
        Form_Settings_Shortcuts& page;
        int row = -1, column = 0;
    };

    enum Column { actionColumn = 1, codeColumn = 2, mdiColumn = 3, pinColumn = 4 };

    explicit Form_Settings_Shortcuts (Form_Settings* owner);
    ~Form_Settings_Shortcuts() override;

    void resized() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    juce::TableListBox& GetTable() noexcept { return table; }

    /** The edits of the cells, as the cell editors make them. */
    void SetKey (int row, int64_t key);
    void SetMdi (int row, const juce::String& code);
    void SetPin (int row, int pin);
    void ClearTriggers (int row);

    /** Jog commands (their ids) take jog codes, every other command input codes. */
    static bool IsJogCommand (int id) noexcept { return id >= 1001 && id <= 1052; }

private:
    void refreshRow (int row);

    juce::TableListBox table;
};
