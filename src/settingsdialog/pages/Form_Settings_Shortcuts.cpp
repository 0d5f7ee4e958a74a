/*
 * Shows the dialog's shortcut list as a table and writes cell edits straight back into it. The
 * table asks for cell components, and command rows get a text editor or a chooser that remembers
 * its row number and calls SetKey, SetMdi, SetPin or ClearTriggers. Those setters compare the new
 * trigger with the other rows, store it with its conflict flag and end in refreshRow, which makes
 * the table fill the visible cells again. The editors hold no state of their own beyond row,
 * column and capture mode, so the list entry stays the single source of what is shown.
 */
#include "settingsdialog/pages/Form_Settings_Shortcuts.h"

#include "core/AppServices.h"
#include "expression/colour/ColourHelpersJuce.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/ShortcutList.h"
#include "settingsdialog/SettingsPageList.h"
#include "shell/look/Fonts.h"
#include "text/KeyNames.h"

namespace
{
const SettingsPageListStore<Form_Settings_Shortcuts> registration ("03", "Set/Shortcuts");

// Menu id for "no pin". JUCE reserves id 0 for "nothing selected", so the menu needs another
// value; list entries themselves store 0 when they have no pin.
constexpr int noPin = -1;
constexpr int rowHeight = 18;   // the bold font of height 16, plus 2

struct ColumnInfo
{
    int id;
    const char* header;
    int width;
};
// Widths in pixels, 480 in all. The ids are the Column values that come back in paintCell and
// refreshComponentForCell.
constexpr ColumnInfo columns[] = {
    { Form_Settings_Shortcuts::actionColumn, "Set/Shortcuts/Action", 215 },
    { Form_Settings_Shortcuts::codeColumn, "Set/Shortcuts/Code", 95 },
    { Form_Settings_Shortcuts::mdiColumn, "Set/Shortcuts/MDI", 95 },
    { Form_Settings_Shortcuts::pinColumn, "Set/Shortcuts/Pin", 75 },
};

// Looked up on each call instead of being kept, so a changed look and feel is picked up at the
// next paint.
juce::Colour listText (juce::Component& c) { return c.findColour (juce::ListBox::textColourId); }
juce::Colour listBack (juce::Component& c) { return c.findColour (juce::ListBox::backgroundColourId); }
}

//==============================================================================
Form_Settings_Shortcuts::Form_Settings_Shortcuts (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Shortcuts")
{
    table.setName ({});
    table.setOutlineThickness (1);
    table.setMultipleSelectionEnabled (false);
    table.setRowHeight (rowHeight);
    table.setHeaderHeight (rowHeight);
    auto& header = table.getHeader();
    // The width is passed as the minimum and maximum too, so a column cannot be dragged or
    // stretched to another size.
    for (const auto& c : columns)
        header.addColumn (Corvantix::Translate (c.header), c.id, c.width, c.width, c.width,
                          juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu);
    table.setModel (this);
    addAndMakeVisible (table);
}

Form_Settings_Shortcuts::~Form_Settings_Shortcuts()
{
    // The table is a member that points back to this object as its model; detaching it first keeps
    // it from calling a half-destroyed page.
    table.setModel (nullptr);
}

void Form_Settings_Shortcuts::resized()
{
    // The page keeps the dialog's size; the table scrolls by itself.
    const int w = getWidth(), h = getHeight();
    // The jmax and jmin calls keep the sizes from going negative or past the page while it is
    // still very small.
    GetTitleLabel().setBounds (columnX, 15, juce::jmax (0, w - 170), juce::jmin (22, h));
    table.setBounds (10, firstY, juce::jmax (0, w - 20), juce::jmax (0, h - 58));
}

int Form_Settings_Shortcuts::getNumRows()
{
    return GetOwner()->GetShortcutCount();
}

void Form_Settings_Shortcuts::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // A row without an entry counts as having no conflict, so it still gets the plain striping.
    const auto* e = GetOwner()->GetShortcut (row);
    const bool conflict = e != nullptr && e->HasConflict();
    const auto red = juce::Colours::red.withAlpha (0.3f);
    if (selected)
    {
        // A selected row is filled with the text colour, and paintCell then draws its text in the
        // background colour. The two must be changed together or selected text becomes unreadable.
        // A conflict tints either fill red, so it stays visible under the selection.
        const auto fill = listText (table).withAlpha (0.7f);
        g.fillAll (conflict ? fill.overlaidWith (red) : fill);
    }
    else if (conflict)
    {
        g.fillAll (listBack (table).overlaidWith (red));
    }
    else if ((row & 1) != 0)
    {
        g.setColour (listBack (table).contrasting (0.05f));
        g.fillRect (0, 0, width, height);
    }
}

void Form_Settings_Shortcuts::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    const auto* e = GetOwner()->GetShortcut (row);
    if (e == nullptr)
        return;
    g.setColour (selected ? listBack (table) : listText (table));
    switch (column)
    {
        case actionColumn:
            // Level 2 and above is drawn bold and one pixel lower. Depth sets the indent: depth 0
            // starts at 2, depth 2 at 12 * 2 + 2 = 26.
            g.setFont (e->level >= 2 ? Corvantix::CreateUIFontBold (16.0f) : Corvantix::CreateUIFont (14.0f));
            g.drawText (e->displayName, 12 * e->depth + 2, e->level >= 2 ? 1 : 0, width - 4, height,
                        juce::Justification::centredLeft, true);
            break;
        case codeColumn:
        // The pin column has no case here, since its value is shown by the chooser placed in the
        // cell.
        case mdiColumn:
            g.setFont (Corvantix::CreateUIFont (14.0f));
            g.drawText (column == codeColumn ? KeyPressToText ((juce::int64) e->keyCode) : e->mdiCode, 2, 1, width - 4, height,
                        juce::Justification::centredLeft, true);
            break;
        default: break;
    }
}

// The table passes in the component that the cell held before, possibly from another row, and
// takes over whatever is returned. A component that is not returned must be deleted here,
// otherwise it leaks.
juce::Component* Form_Settings_Shortcuts::refreshComponentForCell (int row, int column, bool selected, juce::Component* existing)
{
    const auto* e = GetOwner()->GetShortcut (row);
    // Rows of level 1 and above carry no triggers to edit, so they get no component, and neither
    // does the Action column.
    if (column == actionColumn || e == nullptr || e->level >= 1 || column > pinColumn)
    {
        delete existing;
        return nullptr;
    }
    const auto c = selected ? listBack (table) : listText (table);
    if (column == codeColumn || column == mdiColumn)
    {
        // The cast gives null both for an empty cell and for a component of the wrong type;
        // deleting a null pointer does nothing, so both take the same path.
        auto* editor = dynamic_cast<MyKeyCode*> (existing);
        if (editor == nullptr)
        {
            delete existing;
            editor = new MyKeyCode (*this);
        }
        editor->setColour (juce::TextEditor::textColourId, c);
        editor->setColour (juce::TextEditor::highlightedTextColourId, c);
        // A text editor's colour id affects newly inserted text, so text already present has to be
        // recoloured as well when the selection changes.
        editor->applyColourToAllText (c, true);
        const bool capture = column == codeColumn;
        editor->Assign (row, column, capture);
        // Passing false sends no change message, so filling the cell is not taken for typing.
        editor->setText (capture ? KeyPressToText ((juce::int64) e->keyCode) : e->mdiCode, false);
        return editor;
    }
    auto* combo = dynamic_cast<MyInputCombo*> (existing);
    if (combo == nullptr)
    {
        delete existing;
        combo = new MyInputCombo (*this);
    }
    combo->setColour (juce::ComboBox::textColourId, c);
    combo->setColour (juce::ComboBox::arrowColourId, c.contrasting (0.25f));
    combo->Fill (*e, row, column);
    return combo;
}

void Form_Settings_Shortcuts::refreshRow (int row)
{
    // Updating the content refills the cell components from the list; the repaint then redraws the
    // row background, where the conflict colour shows.
    table.updateContent();
    table.repaintRow (row);
}

//==============================================================================
void Form_Settings_Shortcuts::SetKey (int row, int64_t key)
{
    auto* e = GetOwner()->GetShortcut (row);
    if (e == nullptr)
        return;
    // The row itself is skipped, so pressing its present key again is no conflict. If row 3 holds
    // a key and row 7 is given the same one, row 7 is flagged and row 3 keeps its flag as it was.
    bool conflict = false;
    for (int i = 0; i < getNumRows(); ++i)
        if (i != row && GetOwner()->GetShortcut (i)->keyCode == key)
            conflict = true;
    e->keyCode = key;
    e->keyConflict = conflict;
    refreshRow (row);
}

void Form_Settings_Shortcuts::SetMdi (int row, const juce::String& code)
{
    auto* e = GetOwner()->GetShortcut (row);
    if (e == nullptr)
        return;
    bool conflict = false;
    for (int i = 0; i < getNumRows(); ++i)
    {
        const auto& other = GetOwner()->GetShortcut (i)->mdiCode;
        // Empty codes are left out because many rows may have none; otherwise clearing a cell
        // would count as a conflict. Case is ignored, so "m100" clashes with "M100".
        if (i != row && other.isNotEmpty() && other.equalsIgnoreCase (code))
            conflict = true;
    }
    e->mdiCode = code;
    e->mdiConflict = conflict;
    refreshRow (row);
}

void Form_Settings_Shortcuts::SetPin (int row, int pin)
{
    auto* e = GetOwner()->GetShortcut (row);
    if (e == nullptr)
        return;
    // The menu's -1 is stored as 0. The scan is skipped because other rows without a pin hold 0
    // too and would all match.
    if (pin == noPin)
    {
        e->pin = 0;
        e->pinConflict = false;
        refreshRow (row);
        return;
    }
    bool conflict = false;
    for (int i = 0; i < getNumRows(); ++i)
        if (i != row && GetOwner()->GetShortcut (i)->pin == pin)
            conflict = true;
    e->pin = pin;
    e->pinConflict = conflict;
    refreshRow (row);
}

void Form_Settings_Shortcuts::ClearTriggers (int row)
{
    auto* e = GetOwner()->GetShortcut (row);
    if (e == nullptr)
        return;
    // Zero and empty mean "no trigger", so nothing can clash and the flags are reset without a
    // scan.
    e->keyCode = 0;
    e->mdiCode.clear();
    e->pin = 0;
    e->keyConflict = e->mdiConflict = e->pinConflict = false;
    refreshRow (row);
}

//==============================================================================
Form_Settings_Shortcuts::MyKeyCode::MyKeyCode (Form_Settings_Shortcuts& p) : page (p)
{
    setFont (Corvantix::CreateUIFont (13.5f));
    // With these colours transparent, the striping, selection and conflict red of the row show
    // through the editor.
    for (int id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                    juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        setColour (id, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId, listText (p.table).contrasting (0.15f));
    // The editor listens to its own keys. JUCE asks key listeners before the component's own
    // handler, so a shortcut is caught before the text editor can act on it.
    addKeyListener (this);
}

Form_Settings_Shortcuts::MyKeyCode::~MyKeyCode()
{
    removeKeyListener (this);
}

void Form_Settings_Shortcuts::MyKeyCode::Assign (int r, int c, bool keyCapture)
{
    row = r;
    column = c;
    capture = keyCapture;
    // In capture mode the text comes from key presses and not from typing, so it is read-only.
    // Since the table reuses editors, the mode is set anew each time.
    setReadOnly (capture);
    // Escape commits nothing in a text cell; it reaches the dialog, which cancels.
    setEscapeAndReturnKeysConsumed (capture);
}

void Form_Settings_Shortcuts::MyKeyCode::mouseDown (const juce::MouseEvent& e)
{
    // The editor covers the cell and receives the click in place of the table, so the row has to
    // be selected from here.
    page.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
    juce::TextEditor::mouseDown (e);
    if (capture && e.getNumberOfClicks() >= 2)
        page.ClearTriggers (row);
}

void Form_Settings_Shortcuts::MyKeyCode::focusLost (FocusChangeType)
{
    // A captured key was already stored when it was pressed, so only the MDI cell has something to
    // commit.
    if (! capture)
        page.SetMdi (row, getText());
}

bool Form_Settings_Shortcuts::MyKeyCode::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! capture)
        return false;
    // The modifier flags go into the upper 32 bits and the key code into the lower 32. Ctrl (flag
    // 2) with key code 65 gives 2 * 2^32 + 65 = 8589934657. Mouse buttons are masked out so that a
    // held button does not change the value, and the unsigned cast keeps a negative key code from
    // spilling into the upper half.
    const auto modifiers = (uint32_t) key.getModifiers().withoutMouseButtons().getRawFlags();
    const int64_t value = (int64_t) (((uint64_t) modifiers << 32) | (uint32_t) key.getKeyCode());
    // The safety commands act from here as well; the key is recorded all the same.
    page.GetOwner()->GetHost().RunSafetyCommandForKey (value);
    page.SetKey (row, value);
    // Reporting the key as used stops it here, so it does not also act as a key of the dialog.
    return true;
}

//==============================================================================
Form_Settings_Shortcuts::MyInputCombo::MyInputCombo (Form_Settings_Shortcuts& p) : page (p)
{
    for (int id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId,
                    juce::ComboBox::focusedOutlineColourId })
        setColour (id, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    addListener (this);
}

Form_Settings_Shortcuts::MyInputCombo::~MyInputCombo()
{
    removeListener (this);
}

void Form_Settings_Shortcuts::MyInputCombo::Fill (const ShortcutEntry& entry, int r, int c)
{
    row = r;
    column = c;
    // No message is sent while refilling; otherwise comboBoxChanged would write into the list
    // during a mere refresh.
    clear (juce::dontSendNotification);
    auto* menu = getRootMenu();
    auto add = [] (juce::PopupMenu& m, int code) { m.addItem (code, ShortcutList::PinText (code)); };
    menu->addItem (noPin, "---");
    // The item ids are the pin codes themselves, so the selected id can be stored unchanged. Jog
    // commands get 0x1001 to 0x1008 and 0x2001 to 0x2008, with the Alt menus at 0x4001 and 0x8001
    // onwards.
    if (IsJogCommand (entry.id))
    {
        for (int n = 1; n <= 8; ++n)
            add (*menu, 0x1000 + n);
        menu->addSeparator();
        for (int n = 1; n <= 8; ++n)
            add (*menu, 0x2000 + n);
        menu->addSeparator();
        for (auto [name, bits] : { std::pair<const char*, int> { "Alt1", 0x4000 }, { "Alt2", 0x8000 } })
        {
            juce::PopupMenu sub;
            for (int n = 1; n <= 8; ++n)
                add (sub, bits + n);
            menu->addSubMenu (name, sub);
        }
    }
    else
    {
        // The other commands get 0x101 to 0x108, then two submenus of 32, for example 0x201 to
        // 0x220 for ExtIn1.
        for (int n = 1; n <= 8; ++n)
            add (*menu, 0x100 + n);
        menu->addSeparator();
        for (auto [name, bits] : { std::pair<const char*, int> { "ExtIn1", 0x200 }, { "ExtIn2", 0x400 } })
        {
            juce::PopupMenu sub;
            for (int n = 1; n <= 32; ++n)
            {
                add (sub, bits + n);
                // Separators follow 8, 16 and 24, but not 32, where one would end the menu.
                if (n % 8 == 0 && n < 32)
                    sub.addSeparator();
            }
            menu->addSubMenu (name, sub);
        }
    }
    setSelectedId (entry.pin != 0 && entry.pin != noPin ? entry.pin : 0, juce::dontSendNotification);
}

void Form_Settings_Shortcuts::MyInputCombo::comboBoxChanged (juce::ComboBox*)
{
    if (page.GetOwner()->GetShortcut (row) == nullptr)
        return;
    // The id is copied before SetPin, because the refresh inside SetPin fills this same chooser
    // again.
    const int id = getSelectedId();
    if (id == 0)
        return;
    page.SetPin (row, id);
    // Choosing "---" leaves the cell blank, as Fill does for an entry without a pin.
    if (id == noPin)
        setSelectedId (0, juce::dontSendNotification);
}
