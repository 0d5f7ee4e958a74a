/*
 * Runs the tool table dialog on its own list, filled from the host's table in the constructor and
 * written back by StoreList. Selecting a row copies its entry into the edited tool, which the tab
 * pages read and write through a pointer. What the operator types stays in that edited tool until
 * Add or Update hands it to the list. Selection changes all go through selectedRowsChanged, which
 * loads or resets the edited tool, sets the three buttons and refreshes the pages.
 */
#include "tooltable/Comp_ToolTable.h"
#include "shell/ClipboardText.h"
#include "core/TextEncoding.h"

#include "globals/MyGlobalsCls.h"
#include "interpreter/state/ToolTableCls.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
// This is both the opening size and the smallest size. ResizedContent repeats the width as 660.0f,
// so the two have to change together.
constexpr int dialogWidth = 660, dialogHeight = 585;
// The ids start at 1 because a popup menu returns 0 when it is dismissed.
constexpr int popupCopy = 1, popupPaste = 2;

// The wstring copies the characters while the temporary String that owns them still exists.
std::wstring widePath (const juce::File& f) { return f.getFullPathName().toWideCharPointer(); }
} // namespace

juce::File Comp_ToolTable::sharedLocation;

juce::File& Comp_ToolTable::SharedLocation() { return sharedLocation; }

Comp_ToolTable::Comp_ToolTable (ToolTableHost& h) : Comp_WithButtons (false, false), host (h)
{
    setName ("Tool Table");
    SetTitle (MyGlobals.Translate ("DlgToolTable/Tool Table"));
    listBox.setRowHeight (18);
    listBox.setMultipleSelectionEnabled (false);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    // The second argument includes nested children: a click on a row lands on the row's own
    // component, and mouseDown would not hear of it otherwise.
    listBox.addMouseListener (this, true);
    addAndMakeVisible (listBox);
    addAndMakeVisible (tabs);
    addButton.setButtonText (MyGlobals.Translate ("DlgToolTable/Add"));
    updateButton.setButtonText (MyGlobals.Translate ("DlgToolTable/Update"));
    deleteButton.setButtonText (MyGlobals.Translate ("DlgToolTable/Delete"));
    importButton.setButtonText (MyGlobals.Translate ("DlgToolTable/Import ..."));
    exportButton.setButtonText (MyGlobals.Translate ("DlgToolTable/Export ..."));
    for (juce::Button* b : std::initializer_list<juce::Button*> { &addButton, &updateButton, &deleteButton, &importButton,
                                                                  &exportButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    importButton.setWantsKeyboardFocus (false);
    exportButton.setWantsKeyboardFocus (false);
    importButton.setMouseClickGrabsKeyboardFocus (false);
    exportButton.setMouseClickGrabsKeyboardFocus (false);
    // Nothing is selected yet; selectedRowsChanged enables the buttons from here on.
    addButton.setEnabled (false);
    updateButton.setEnabled (false);
    deleteButton.setEnabled (false);

    // The list has to be filled before updateContent, which asks getNumRows for the count.
    list.MergeFromTable (host.GetToolTable(), false);
    listBox.updateContent();
    setSize (dialogWidth, dialogHeight);
}

Comp_ToolTable::~Comp_ToolTable()
{
    // Expires the weak pointers held by an open popup menu or file chooser, so that their
    // continuations return without touching the dialog.
    alive.reset();
    listBox.removeMouseListener (this);
}

void Comp_ToolTable::InitWindow()
{
    if (auto* window = FindParentWindow())
    {
        window->setResizable (true, true);
        window->setResizeLimits (dialogWidth, dialogHeight, 10000, 10000);
    }
}

//==============================================================================
int Comp_ToolTable::getNumRows() { return list.GetCount(); }

void Comp_ToolTable::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const juce::Colour text = listBox.findColour (juce::ListBox::textColourId);
    if (selected)
    {
        g.setColour (text);
        g.fillRect (2, 2, width - 4, height - 4);
    }
    const ToolEntry* t = list.GetAt (row);
    const juce::String line = t != nullptr ? juce::String (t->number) + " : " + Corvantix::ExternalUtf8ToJuceString (t->comment)
                                           : juce::String ("???");
    // A selected row is drawn inverted. The list's background colour was set to transparent black,
    // so the alpha is raised to 1 to make the text opaque black.
    g.setColour (selected ? listBox.findColour (juce::ListBox::backgroundColourId).withAlpha (1.0f) : text);
    g.setFont (Corvantix::CreateUIFont (14.0f));
    g.drawFittedText (line, 6, 0, juce::jmax (0, width - 2), juce::jmax (0, height), juce::Justification::centredLeft, 1,
                      0.0f);
}

juce::MouseCursor Comp_ToolTable::getMouseCursor() { return juce::MouseCursor::PointingHandCursor; }

// The row is -1 when nothing is selected, which takes the else branch. Update and Delete are on
// only with a selected tool, Add only without one and with a number in range.
void Comp_ToolTable::selectedRowsChanged (int row)
{
    if (const ToolEntry* t = list.GetAt (row))
    {
        edited = *t;
        deleteButton.setEnabled (true);
        updateButton.setEnabled (true);
        addButton.setEnabled (false);
    }
    else
    {
        // The number outlives the reset so that a free number can be typed and then added: typing
        // 7 with no tool 7 in the list leaves a blank tool 7, ready for Add.
        const int32_t number = edited.number;
        edited.Reset();
        edited.number = number;
        deleteButton.setEnabled (false);
        updateButton.setEnabled (false);
        addButton.setEnabled (number >= ToolListCls::firstNumber && number <= ToolListCls::lastNumber);
    }
    UpdateAllPages();
}

void Comp_ToolTable::UpdateAllPages()
{
    tabs.general.UpdateFromTool();
    tabs.offset.UpdateFromTool();
    tabs.toolChange.UpdateFromTool();
    tabs.custom.UpdateFromTool();
    tabs.params.UpdateFromTool();
    // The page at index 5 is refreshed only while it is the current tab; the other five are
    // refreshed whether shown or not.
    if (tabs.getCurrentTabIndex() == 5)
        tabs.speedFeed.UpdateFromTool();
}

// Turns a typed number into a selection. If its row is selected already, nothing is reloaded and
// the edits in the pages stay; if another row is selected, that tool replaces the edited one.
void Comp_ToolTable::selectNumber (int32_t n)
{
    const int row = n >= 1 && n <= ToolListCls::lastNumber ? list.IndexOf (n) : -1;
    if (row >= 0)
    {
        listBox.scrollToEnsureRowIsOnscreen (row);
        if (listBox.getSelectedRow() != row)
            listBox.selectRow (row);   // selectedRowsChanged loads it
        return;
    }
    listBox.deselectAllRows();
    // deselectAllRows reports nothing when no row was selected, so the call is made here as well.
    // Running it twice gives the same result.
    selectedRowsChanged (-1);
}

// The General page has already stored the value in the edited tool, and selectNumber relies on
// that when it keeps the number of a tool not in the list. A new diameter only needs the pages
// redrawn.
void Comp_ToolTable::ValueChangedDouble (MyBaseComp* sender, double value)
{
    if (sender == &tabs.general.number)
        selectNumber ((int32_t) std::nearbyint (value));
    else
        UpdateAllPages();
}

void Comp_ToolTable::ValueChangedInt (MyBaseComp* sender, int32_t)
{
    if (sender != &tabs.general.type)
        return;
    // The operator chose another type: what it does not use goes now, not on a reload.
    ClearFieldsUnusedByType (edited);
    UpdateAllPages();
}

//==============================================================================
void Comp_ToolTable::AddTool()
{
    // A negative row means that no entry was made. After a success updateContent must come first,
    // since the list box ignores a selectRow beyond the count it knows.
    const int row = list.Add (edited);
    if (row < 0)
    {
        addButton.setEnabled (false);
        return;
    }
    listBox.updateContent();
    listBox.selectRow (row);
}

void Comp_ToolTable::UpdateTool()
{
    const int row = list.Update (edited);
    if (row < 0)
        return;
    listBox.repaintRow (row);
    if (listBox.getSelectedRow() != row)
        listBox.selectRow (row);
}

void Comp_ToolTable::DeleteTool()
{
    // The edited tool keeps the removed number, so after deleting tool 5 the editor shows a blank
    // 5 that can be added again if it is in range.
    list.RemoveAt (listBox.getSelectedRow());
    listBox.updateContent();
    listBox.deselectAllRows();
    selectedRowsChanged (-1);
}

ToolListCls::ImportResult Comp_ToolTable::ImportFile (const juce::File& file)
{
    // The location is remembered before the read, so the next chooser opens there even when the
    // import fails.
    SharedLocation() = file;
    const auto result = list.Import (widePath (file));
    switch (result)
    {
        case ToolListCls::ImportResult::merged:
            listBox.updateContent();
            // updateContent handles a changed row count; the repaint shows entries that changed in
            // place.
            listBox.repaint();
            // An empty notice shows nothing and only clears the last one.
            notice ({});
            break;
        case ToolListCls::ImportResult::unreadable:
            notice (MyGlobals.Translate ("DlgToolTable/The file could not be read; the tool list is unchanged."));
            break;
        case ToolListCls::ImportResult::noTools:
            notice (MyGlobals.Translate ("DlgToolTable/The file holds no tools; the tool list is unchanged."));
            break;
        case ToolListCls::ImportResult::unknownKind:
            notice (MyGlobals.Translate ("DlgToolTable/Tool lists are read from .txt, .csv and .tsv files."));
            break;
    }
    return result;
}

bool Comp_ToolTable::ExportFile (const juce::File& file)
{
    SharedLocation() = file;
    const bool ok = list.Export (widePath (file));
    notice (ok ? juce::String() : MyGlobals.Translate ("DlgToolTable/The tool list could not be written."));
    return ok;
}

void Comp_ToolTable::CopyTool()
{
    // Copies the entry in the list, without edits not yet taken over by Update. With no selection
    // the clipboard receives an empty text.
    const ToolEntry* t = list.GetAt (listBox.getSelectedRow());
    juce::SystemClipboard::copyTextToClipboard (t != nullptr ? Corvantix::ExternalUtf8ToJuceString (ToolListCls::FormatClipboard (*t))
                                                             : juce::String());
}

// Overwrites the selected row. Without a selection, or with a clipboard text that does not parse,
// it returns false and changes nothing.
bool Comp_ToolTable::PasteTool()
{
    const int row = listBox.getSelectedRow();
    ToolEntry parsed;
    if (list.GetAt (row) == nullptr
        || ! ToolListCls::ParseClipboard (Corvantix::ReadClipboardText().toStdString(), parsed))
        return false;
    list.PasteAt (row, parsed);
    // Read back from the list rather than from the parsed text, so the editor shows what PasteAt
    // stored. The selection does not change, so the pages are refreshed by hand below.
    edited = *list.GetAt (row);
    repaint();
    listBox.repaintRow (row);
    UpdateAllPages();
    return true;
}

void Comp_ToolTable::notice (const juce::String& text)
{
    lastNotice = text;
    if (text.isEmpty())
        return;
    if (showNotice)
        showNotice (text);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, GetTitle(), text);
}

//==============================================================================
bool Comp_ToolTable::StoreList()
{
    juce::String reason;
    // Asked before the machine's table is touched; a refusal gives its reason to the operator and
    // keeps the window open.
    if (! host.CanStore (reason))
    {
        notice (reason);
        return false;
    }
    list.StoreToTable (host.GetToolTable());
    // A failed file write still returns true, because the table in memory already has the tools
    // and OK may close the window.
    if (! host.Stored())
        notice (MyGlobals.Translate ("DlgToolTable/The tool table file could not be written; the tools are kept until the next save."));
    return true;
}

// Empty because buttonClicked stores the list before the base class handles the OK button.
void Comp_ToolTable::OnOK() {}

void Comp_ToolTable::buttonClicked (juce::Button* button)
{
    // OK closes the window only once the list is stored.
    if (button == &GetOkButton() && ! StoreList())
        return;
    Comp_WithButtons::buttonClicked (button);
}

void Comp_ToolTable::OnOtherButton (juce::Button* button)
{
    if (button == &addButton)
        AddTool();
    else if (button == &updateButton)
        UpdateTool();
    else if (button == &deleteButton)
        DeleteTool();
    else if (button == &importButton || button == &exportButton)
    {
        const bool save = button == &exportButton;
        // Before the first import or export of the process there is no location yet, so the
        // profile folder is used.
        if (SharedLocation() == juce::File())
            SharedLocation() = host.GetProfileFolder();
        // The chooser runs its own modal loop; the dialog may be gone when it returns.
        std::weak_ptr<bool> guard = alive;
        const auto path = host.ChooseFile (save, SharedLocation());
        // The guard is tested before any member is used. An empty path means that no file was
        // chosen.
        if (guard.expired() || path.isEmpty())
            return;
        const juce::File f (path);
        if (save)
            ExportFile (f);
        else if (f.existsAsFile())
            ImportFile (f);
    }
}

void Comp_ToolTable::ResizedContent (juce::Rectangle<int>& r)
{
    const SettingsStruct& s = MySettings;
    // e is the width gained over the 660 design. The list takes all of it: in a window 100 wider
    // the list grows from 170 to 270, while the tabs move right by 100 and keep their width.
    const int e = r.getWidth() - (int) (float) (660.0f - 2.0f * ((float) s.uiGap + s.uiOutlineThick));
    listBox.setBounds (r.getX(), r.getY(), juce::jmax (0, e + 170), juce::jmax (0, r.getHeight() - 8));
    tabs.setBounds (e + 176, r.getY(), juce::jmax (0, r.getX() + r.getWidth() - (e + 176)), juce::jmax (0, r.getHeight() - 42));
    const int y = r.getY() + r.getHeight() - 34;
    addButton.setBounds (r.getX() + e + 176, y, 70, 26);
    updateButton.setBounds (r.getX() + e + 176 + 80, y, 70, 26);
    deleteButton.setBounds (r.getX() + e + 176 + 160, y, 70, 26);
    // These two sit below the content area, not inside it.
    importButton.setBounds (r.getX() + 5, r.getY() + r.getHeight(), 70, 26);
    exportButton.setBounds (r.getX() + 85, r.getY() + r.getHeight(), 70, 26);
}

void Comp_ToolTable::paint (juce::Graphics& g)
{
    Comp_WithButtons::paint (g);
    const SettingsStruct& s = MySettings;
    // Drawn behind the list box, whose transparent background lets this frame show through.
    Corvantix::DrawRoundedRectFilled (g, listBox.getBounds(), juce::Colour ((juce::uint32) s.uiColorOutline),
                                      juce::Colour ((juce::uint32) s.uiColorMain), s.uiOutlineRadius, s.uiOutlineThick);
}

void Comp_ToolTable::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    if (e.eventComponent != this && e.eventComponent != &listBox && ! listBox.isParentOf (e.eventComponent))
        return;
    ToolEntry parsed;
    // Parsed only to decide whether Paste is enabled; PasteTool reads the clipboard again when it
    // is chosen.
    const bool canPaste
        = ToolListCls::ParseClipboard (Corvantix::ReadClipboardText().toStdString(), parsed);
    juce::PopupMenu menu;
    menu.addItem (popupCopy, "Copy", true);
    menu.addItem (popupPaste, "Paste", canPaste);
    // The menu is asynchronous, so the dialog may be closed before the callback runs.
    std::weak_ptr<bool> guard = alive;
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea (juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 0, 0)),
                        [this, guard] (int id) {
                            if (! guard.expired())
                                onPopupResult (id);
                        });
}

void Comp_ToolTable::onPopupResult (int id)
{
    // The id 0 of a dismissed menu matches neither case and does nothing.
    if (id == popupCopy)
        CopyTool();
    else if (id == popupPaste)
        PasteTool();
}
