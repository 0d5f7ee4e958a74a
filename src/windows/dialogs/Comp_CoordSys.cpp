/*
 * Edits a working copy of a coordinate system table, held in `entries`, whose indices are also the
 * row numbers of the list box. ReadTable fills the copy, and WriteTable carries the differences
 * back when OK is pressed. The number field and the list selection steer each other: a typed
 * number selects its row, and a selected row fills the fields and decides which buttons are
 * enabled. The other fields are only read when Add or Update calls fillEntry, so until then an
 * edit there belongs to no entry. Units are converted solely between fields and entry.
 */
#include "windows/dialogs/Comp_CoordSys.h"
#include "core/TextEncoding.h"

#include "core/AppServices.h"
#include "core/ReplacingFileWriter.h"
#include "settings/SettingsStruct.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/look/Fonts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }
bool inches() { return MySettings.units == 1; }
constexpr int maxNameLength = 63;

/** The file last chosen in a coordinate systems dialog: every dialog of the
    run starts there, so it outlives each one. */
juce::File lastChosenFile;

// Two undefined (NaN) axes count as equal here. NaN never equals itself, so a plain comparison
// would report an untouched entry with an undefined axis as changed, and OK would save the table
// without need.
bool sameEntry (const CoordSystemEntry& a, const CoordSystemEntry& b)
{
    if (a.number != b.number || a.comment != b.comment || a.rotation != b.rotation)
        return false;
    for (int axis = 0; axis < 9; ++axis)
        if (a.offset[axis] != b.offset[axis] && ! (std::isnan (a.offset[axis]) && std::isnan (b.offset[axis])))
            return false;
    return true;
}

void setupRow (MySlider3& row, const char* a, const char* b, const char* c, MyBaseComp::Listener* l)
{
    row.SetCaptions (a, b, c);
    row.SetRange (-100000, 100000, 0.001, 0.1, 200, 0);
    row.SetValues (0, 0, 0);
    // Attached last, so that setting the range and the zeros above cannot call back into a dialog
    // that is still being built.
    row.SetListener (l);
}
}

Comp_CoordSys::Comp_CoordSys (CoordSystemTableCls& t, Chooser c, const juce::File& folder)
    : Comp_WithButtons (false, false), table (t), chooser (std::move (c)), profileFolder (folder)
{
    setName ("Coordinate Systems");
    SetTitle (tr ("DlgCoordinateSystems/Coordinate Systems"));
    heading.SetText (tr ("DlgCoordinateSystems/Coordinate System"));
    offsetHeading.SetText (tr ("DlgCoordinateSystems/Offset"));
    addAndMakeVisible (heading);
    addAndMakeVisible (offsetHeading);
    addAndMakeVisible (separator);

    number.SetCaption (tr ("DlgCoordinateSystems/No") + ":");
    number.SetRange (0, 999, 1, 1, 100, 0);
    number.SetValue (0);
    number.preferredWidth = 100;
    number.SetListener (this);
    addAndMakeVisible (number);
    name.SetCaption (tr ("DlgCoordinateSystems/Name") + ":");
    name.setInputRestrictions (maxNameLength);
    name.preferredWidth = 340;
    name.SetListener (this);
    addAndMakeVisible (name);
    setupRow (offsetXYZ, "X:", "Y:", "Z:", this);
    setupRow (offsetABC, "A:", "B:", "C:", this);
    setupRow (offsetUVW, "U:", "V:", "W:", this);
    for (auto* r : { &offsetXYZ, &offsetABC, &offsetUVW })
        addAndMakeVisible (*r);
    rotation.SetCaption (tr ("DlgCoordinateSystems/Rotation") + ":");
    rotation.SetRange (0, 10000, 0.001, 0.1, 50, 0);
    rotation.SetValue (0);
    rotation.preferredWidth = 110;
    rotation.SetListener (this);
    addAndMakeVisible (rotation);

    addButton.setButtonText (tr ("DlgCoordinateSystems/Add"));
    updateButton.setButtonText (tr ("DlgCoordinateSystems/Update"));
    deleteButton.setButtonText (tr ("DlgCoordinateSystems/Delete"));
    importButton.setButtonText (tr ("DlgCoordinateSystems/Import ..."));
    exportButton.setButtonText (tr ("DlgCoordinateSystems/Export ..."));
    for (auto* b : { &addButton, &updateButton, &deleteButton, &importButton, &exportButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    // Matches the starting state: number 0 is not a valid system and no row is selected. From here
    // on selectedRowsChanged switches these three.
    addButton.setEnabled (false);
    updateButton.setEnabled (false);
    deleteButton.setEnabled (false);

    list.setModel (this);
    list.setOutlineThickness (1);
    list.setRowHeight (18);
    list.setMultipleSelectionEnabled (false);
    addAndMakeVisible (list);
    ReadTable (table);
    setSize (610, 385);
}

// `entries` is declared after `list` and is therefore destroyed before it. Detaching the model
// first keeps the list box from asking for rows that no longer exist.
Comp_CoordSys::~Comp_CoordSys() { list.setModel (nullptr); }

void Comp_CoordSys::InitWindow()
{
    if (auto* window = FindParentWindow())
    {
        window->setResizable (true, false);
        window->setResizeLimits (610, 385, 10000, 10000);
    }
}

// Replaces the whole working list with copies, so no pointer into `from` is kept and a temporary
// table can be passed, as Import does. Entries numbered 0 or below are left out. The rows keep the
// order of the table's own iteration until Add sorts them.
void Comp_CoordSys::ReadTable (const CoordSystemTableCls& from)
{
    entries.clear();
    auto pos = from.GetStartPos();
    CoordSystemEntry* e = nullptr;
    while (from.GetNext (pos, e))
        if (e != nullptr && e->number > 0)
            entries.push_back (*e);
    list.updateContent();
    list.repaint();
}

// `stale` starts with the positive numbers found in `to`; each number written from the working
// list is struck off, and what remains is erased. With 1, 2, 3 in the table and 1, 3, 5 in the
// list, 5 is added, 2 is left in `stale` and is removed.
bool Comp_CoordSys::WriteTable (CoordSystemTableCls& to) const
{
    bool changed = false;
    std::set<int32_t> stale;
    auto pos = to.GetStartPos();
    CoordSystemEntry* e = nullptr;
    while (to.GetNext (pos, e))
        if (e != nullptr && e->number > 0)
            stale.insert (e->number);
    for (const auto& w : entries)
    {
        if (w.number < 1 || w.number > 999)
            continue;
        auto* target = to.Find (w.number);
        if (target == nullptr)
            target = to.Add (w.number);
        if (target == nullptr)
            continue;
        // Entries that already match are not assigned, so they do not set `changed` and cause no
        // save.
        if (! sameEntry (*target, w))
        {
            target->comment = w.comment;
            target->offset = w.offset;
            target->rotation = w.rotation;
            changed = true;
        }
        stale.erase (w.number);
    }
    // Erase has to stand on the left of the `||`. With `changed` first, short-circuiting would
    // skip the remaining erasures as soon as one change was known.
    for (const int n : stale)
        changed = to.Erase (n) > 0 || changed;
    return changed;
}

void Comp_CoordSys::OnOK()
{
    if (WriteTable (table))
        table.Save();
}

// Returns the index in `entries`, which is also the list box row, or -1 when the number is not in
// the list.
int Comp_CoordSys::findRow (int n) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].number == n)
            return (int) i;
    return -1;
}

// Only the number field is acted on. With 1 and 2 in the list, entering 2 selects the second row,
// whose callback loads the fields; entering 7 clears the selection and the fields and enables Add.
void Comp_CoordSys::ValueChangedDouble (MyBaseComp* sender, double value)
{
    if (sender != &number)
        return;
    const int n = (int) std::round (value);
    const int row = n > 0 && n < 1000 ? findRow (n) : -1;
    if (row >= 0)
    {
        list.selectRow (row);
        return;
    }
    list.deselectAllRows();
    // Called by hand because the list box reports a deselection only if something was selected.
    // Without this, going from one unused number to another would not bring the fields and buttons
    // up to date.
    selectedRowsChanged (-1);
}

// Loads the fields from the row, or resets them when the row is outside the list. Linear offsets
// go through the display unit, while the rotation is shown as stored.
void Comp_CoordSys::selectedRowsChanged (int row)
{
    const bool in = inches();
    if (row >= 0 && row < (int) entries.size())
    {
        const auto& e = entries[(size_t) row];
        const POSITION shown = POSITION::MmToInch (e.offset, in);
        number.SetValue (e.number);
        name.SetText (Corvantix::ExternalUtf8ToJuceString (e.comment));
        offsetXYZ.SetValues (shown[0], shown[1], shown[2]);
        offsetABC.SetValues (shown[3], shown[4], shown[5]);
        offsetUVW.SetValues (shown[6], shown[7], shown[8]);
        rotation.SetValue (e.rotation);
        updateButton.setEnabled (true);
        deleteButton.setEnabled (true);
        addButton.setEnabled (false);
        return;
    }
    // The number field is left alone on this path, because it holds the number that Add would use.
    // After a Delete this means the number just removed can be added again at once.
    name.SetText ({});
    for (auto* r : { &offsetXYZ, &offsetABC, &offsetUVW })
        r->SetValues (0, 0, 0);
    rotation.SetValue (0);
    updateButton.setEnabled (false);
    deleteButton.setEnabled (false);
    const double n = number.GetValue();
    addButton.setEnabled (n > 0 && n < 1000);
}

// Reads the fields into `e` but leaves `e.number` untouched, so the caller decides which system is
// written and Update cannot renumber an entry.
void Comp_CoordSys::fillEntry (CoordSystemEntry& e) const
{
    POSITION shown;
    const MySlider3* rows[3] = { &offsetXYZ, &offsetABC, &offsetUVW };
    for (int r = 0; r < 3; ++r)
    {
        // Each row of fields covers three consecutive axes: for r = 1 the indices are 3, 4 and 5,
        // that is A, B and C.
        shown[3 * r] = rows[r]->first.GetValue();
        shown[3 * r + 1] = rows[r]->second.GetValue();
        shown[3 * r + 2] = rows[r]->third.GetValue();
    }
    // The reverse of the conversion in selectedRowsChanged. With inches on display, an X field of
    // 2 is stored as 50.8.
    e.offset = POSITION::InchToMm (shown, inches());
    e.comment = name.getText().toStdString();
    e.rotation = rotation.GetValue();
}

void Comp_CoordSys::OnOtherButton (juce::Button* button)
{
    const int n = number.GetValueInt();
    if (button == &addButton)
    {
        // Checked again here because the button state alone does not guarantee a free number; a
        // duplicate would make findRow ambiguous.
        if (n < 1 || n > 999 || findRow (n) >= 0)
        {
            addButton.setEnabled (false);
            return;
        }
        CoordSystemEntry e;
        e.number = n;
        fillEntry (e);
        entries.push_back (e);
        std::sort (entries.begin(), entries.end(),
                   [] (const CoordSystemEntry& a, const CoordSystemEntry& b) { return a.number < b.number; });
        list.updateContent();
        list.selectRow (findRow (n));
        // Sorting may have moved the new entry, hence the lookup by number. The direct call
        // refreshes fields and buttons even if that row index was already selected, when selectRow
        // sends no callback.
        selectedRowsChanged (findRow (n));
    }
    else if (button == &updateButton)
    {
        // Update goes by the number field, whereas Delete below goes by the selected row.
        const int row = n >= 1 && n <= 999 ? findRow (n) : -1;
        if (row < 0)
            return;
        fillEntry (entries[(size_t) row]);
        list.repaintRow (row);
        list.selectRow (row);
    }
    else if (button == &deleteButton)
    {
        const int row = list.getSelectedRow();
        if (row >= 0 && row < (int) entries.size())
            entries.erase (entries.begin() + row);
        // The rows after the erased one have moved up, so the selection is dropped rather than
        // passing silently to the next entry.
        list.updateContent();
        list.deselectAllRows();
        selectedRowsChanged (-1);
    }
    else if (button == &importButton || button == &exportButton)
    {
        const bool save = button == &exportButton;
        const juce::File start = lastChosenFile == juce::File() ? profileFolder : lastChosenFile;
        // Without a chooser the path is empty, which is handled like a cancelled choice.
        const auto path = chooser ? chooser (save, start) : juce::String();
        if (path.isEmpty())
            return;
        if (save)
            Export (juce::File (path));
        else
            Import (juce::File (path));
    }
}

// Loads into a temporary table, so the real one stays untouched until OK. A missing file returns
// false and leaves both the working list and the remembered file as they were.
bool Comp_CoordSys::Import (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    lastChosenFile = file;
    CoordSystemTableCls temporary;
    temporary.Load (file.getFullPathName().toWideCharPointer());
    ReadTable (temporary);
    return true;
}

// Writes the working list, including edits not yet confirmed with OK. Commit is reached only if
// Write succeeded, and the result is true only when both did.
bool Comp_CoordSys::Export (const juce::File& file) const
{
    lastChosenFile = file;
    std::string text;
    for (const auto& e : entries)
        if (e.number >= 1 && e.number <= 999)
            text.append (e.ToLine()).append ("\n");
    Corvantix::ReplacingFileWriter writer (file.getFullPathName().toWideCharPointer());
    return writer.Write (text) && writer.Commit();
}

void Comp_CoordSys::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    const auto& laf = getLookAndFeel();
    const auto text = laf.findColour (juce::ListBox::textColourId);
    if (selected)
    {
        g.setColour (text);
        g.fillRect (juce::Rectangle<int> (0, 0, width, height).reduced (2));
        // Selected rows swap text and background colours. The background is made opaque because a
        // translucent theme colour would let the fill show through the letters.
        g.setColour (laf.findColour (juce::ListBox::backgroundColourId).withAlpha (1.0f));
    }
    else
    {
        g.setColour (text);
    }
    const auto& e = entries[(size_t) row];
    g.setFont (Corvantix::CreateUIFont (15.0f));
    g.drawText (juce::String (e.number) + " : " + Corvantix::ExternalUtf8ToJuceString (e.comment), 6, 0, width - 6, height,
                juce::Justification::centredLeft, true);
}

void Comp_CoordSys::ResizedContent (juce::Rectangle<int>& area)
{
    auto r = area.reduced (10, 0).withTrimmedTop (8);
    // The right column is 400 wide and the list gives up 430, leaving a gap of 30. An area 610
    // wide shrinks to 590 after the margins, so the list gets 160.
    list.setBounds (r.getX(), r.getY(), juce::jmax (50, r.getWidth() - 430), juce::jmax (50, r.getHeight() - 30));
    const int x = r.getRight() - 400, labelX = x + 80;
    int y = r.getY();
    heading.setBounds (x, y, 400, 22);
    y += 28;
    number.setBounds (labelX, y, 100, 22);
    y += 30;
    name.setBounds (labelX, y, 300, 22);
    y += 30;
    separator.setBounds (x, y, 400, 8);
    offsetHeading.setBounds (x, y + 8, 400, 22);
    y += 36;
    // The rows end where the column ends, wide enough for their third field.
    for (auto* row : { &offsetXYZ, &offsetABC, &offsetUVW })
    {
        row->setBounds (r.getRight() - MySlider3::fieldsWidth, y, MySlider3::fieldsWidth, 22);
        y += 30;
    }
    rotation.setBounds (labelX, y, 110, 22);
    y += 34;
    addButton.setBounds (x + 20, y, 70, 26);
    updateButton.setBounds (x + 100, y, 70, 26);
    deleteButton.setBounds (x + 180, y, 70, 26);
    // Import and Export are placed below the content area, at the height of the dialog's button
    // row, not inside the column.
    importButton.setBounds (area.getX() + 10, area.getBottom() + 8, 70, 26);
    exportButton.setBounds (area.getX() + 90, area.getBottom() + 8, 70, 26);
}
