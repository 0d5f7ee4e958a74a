/*
 * Lists the loaded program on demand and keeps the selected line, the simulation marker and the
 * slider in step. The list box asks for rows by number, and painting and the searches read the
 * text from the program each time. A change of selection arrives in selectedRowsChanged, which
 * copies it for other threads and then, unless simulationFollowsSelection is off, looks up the
 * line's end in the toolpath and passes it to marker and slider. Bookmarks live in a set and a
 * sorted array that change together. ProgramChanged has to run after the program changes, as it
 * resets selection, marker and slider.
 */
#include "windows/Comp_GCode.h"

#include "commands/CommandsCls.h"
#include "core/TextEncoding.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"
#include "toolpath/GCode_Vertices.h"
#include "windows/ListingRowColours.h"
#include "windows/ListingSearch.h"

namespace
{
constexpr int bookmarkSlots = 101;
constexpr int minRowHeight = 15;
constexpr int sliderHeight = 15;
constexpr double sliderInterval = 0.000001;

int rowHeightSetting() { return juce::jmax (minRowHeight, MySettings.uiGCodeTextSize); }

juce::Colour colourOf (ListingRowColours::Kind kind)
{
    const SettingsStruct& s = MySettings;
    switch (kind)
    {
        case ListingRowColours::comment:    return juce::Colour (s.uiGCodeColorComment);
        case ListingRowColours::oWord:      return juce::Colour (s.uiGCodeColorOWord);
        case ListingRowColours::expression: return juce::Colour (s.uiGCodeColorExpression);
        case ListingRowColours::number:     return juce::Colour (s.uiGCodeColorNumber);
        case ListingRowColours::gWord:      return juce::Colour (s.uiGCodeColorGWord);
        case ListingRowColours::mWord:      return juce::Colour (s.uiGCodeColorMWord);
        case ListingRowColours::nWord:      return juce::Colour (s.uiGCodeColorNWord);
        case ListingRowColours::sWord:      return juce::Colour (s.uiGCodeColorSWord);
        case ListingRowColours::tWord:      return juce::Colour (s.uiGCodeColorTWord);
        case ListingRowColours::fWord:      return juce::Colour (s.uiGCodeColorFWord);
        case ListingRowColours::axisWord:   return juce::Colour (s.uiGCodeColorAxisWord);
        case ListingRowColours::ijkrWord:   return juce::Colour (s.uiGCodeColorIJKRWord);
        case ListingRowColours::other:
        case ListingRowColours::kindCount:  break;
    }
    return juce::Colour (s.uiGCodeColorOther);
}

// Average width of one digit. paintListBoxItem multiplies it by a piece's length to place the next
// piece, so it holds only for a font whose characters are equally wide.
float digitWidth (const juce::Font& font) { return font.getStringWidthFloat ("0123456789") / 10.0f; }
} // namespace

Comp_GCode::Comp_GCode (Interpreter::ProgramCls& p, GCode_Vertices& t, CommandsCls* c)
    : program (p), toolpath (t), commands (c), bookmarkSet (bookmarkSlots), simSlider (*this, t)
{
    setName ("GCode");
    listBox.setName ("GCode");
    listBox.setMultipleSelectionEnabled (true);
    listBox.setOutlineThickness (1);
    listBox.setRowHeight (rowHeightSetting());
    // False leaves out the list box's child components, so a click on a row reaches
    // listBoxItemClicked and not mouseDown as well.
    listBox.addMouseListener (this, false);
    listBox.addKeyListener (this);

    lineNumberFont = Corvantix::CreateCodeFont (11.0f);
    codeFont = Corvantix::CreateCodeFont (14.0f);
    lineNumberFont.setHeight ((float) (listBox.getRowHeight() - 4) * 0.85f);
    codeFont.setHeight ((float) (listBox.getRowHeight() - 1) * 0.85f);
    codeFont.setHorizontalScale (1.05f);
    lineNumberDigitWidth = digitWidth (lineNumberFont);
    codeDigitWidth = digitWidth (codeFont);
    gutterWidth = 2.0f * lineNumberDigitWidth;

    addAndMakeVisible (listBox);
    addAndMakeVisible (simSlider);
    UpdateAppearance();
}

Comp_GCode::~Comp_GCode()
{
    // The listing is model and listener of its own member. It withdraws here, while the selection,
    // bookmarks and slider still exist, because the list box is destroyed after them and must not
    // call back into them.
    listBox.removeKeyListener (this);
    listBox.removeMouseListener (this);
    listBox.setModel (nullptr);
}

//==============================================================================
bool Comp_GCode::programLoaded() const
{
    return const_cast<Interpreter::ProgramCls&> (program).HasLines();
}

int Comp_GCode::rowCount() const
{
    if (! programShown || ! programLoaded())
        return 0;
    return const_cast<Interpreter::ProgramCls&> (program).lines.GetLineCount();
}

juce::String Comp_GCode::lineText (int row) const
{
    const std::string bytes = const_cast<Interpreter::ProgramCls&> (program).lines.GetLine (row);
    return juce::String (Corvantix::Utf8ToWide (bytes).c_str());
}

void Comp_GCode::UpdateAppearance()
{
    listBox.setColour (juce::ListBox::textColourId, juce::Colour (MySettings.uiColorText));
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    repaint();
}

void Comp_GCode::measureFonts()
{
    lineNumberDigitWidth = digitWidth (lineNumberFont);
    codeDigitWidth = digitWidth (codeFont);
}

//==============================================================================
void Comp_GCode::ProgramChanged (bool shown)
{
    programShown = shown;

    const int height = rowHeightSetting();
    if (listBox.getRowHeight() != MySettings.uiGCodeTextSize)
    {
        listBox.setRowHeight (height);
        lineNumberFont.setHeight ((float) (height - 4));
        codeFont.setHeight ((float) (height - 1));
        codeFont.setHorizontalScale (1.05f);
        measureFonts();
    }
    // Room for the line number's digits plus two digit widths, which leaves space for the colon:
    // 1234 lines pass the loop below four times and give six widths.
    gutterWidth = 2.0f * lineNumberDigitWidth;

    // Reloading the same program (same name, same line count) keeps the bookmarks.
    const bool loaded = shown && programLoaded();
    const int lineCount = loaded ? program.lineCount : 0;
    const std::wstring fileName = loaded ? program.fileName : std::wstring();
    const bool keep = loaded && lineCount != 0 && lineCount == recordedLineCount && fileName == recordedFileName;
    if (! keep)
    {
        bookmarkSet.clear();
        bookmarks.clear();
    }
    // A call without a program records zero lines and an empty name, so a program opened again
    // after that starts without its old bookmarks; only a reload straight over itself keeps them.
    recordedLineCount = lineCount;
    recordedFileName = fileName;

    auto& slider = simSlider.GetSlider();
    slider.setValue (0.0, juce::dontSendNotification);
    if (lineCount != 0)
    {
        for (int n = lineCount; n > 0; n /= 10)
            gutterWidth += lineNumberDigitWidth;
        slider.setRange (0.0, 1.0, sliderInterval);
    }
    else
    {
        slider.setRange (0.0, sliderInterval, sliderInterval);
    }

    SetLinePosition (POSITION::Undefined());
    listBox.deselectAllRows();
    // The list box keeps its old row count until updateContent asks getNumRows again, which is why
    // programShown is set at the start.
    listBox.updateContent();
    listBox.scrollToEnsureRowIsOnscreen (0);
    repaint();
}

//==============================================================================
int Comp_GCode::GetSelectedRow() const
{
    return listBox.getNumSelectedRows() > 0 ? listBox.getSelectedRow (0) : -1;
}

void Comp_GCode::CopyLinePosition (POSITION& out, bool& valid) const
{
    valid = linePosition.IsDefined();
    if (valid)
        out = linePosition;
}

void Comp_GCode::SetLinePosition (const POSITION& p)
{
    if (p.IsDefined())
    {
        // Two coordinate systems: the marker gets p unchanged, while the stored position has the
        // axis origin taken off. With an origin of 100 and p at 110 on an axis, the marker stands
        // at 110 and linePosition holds 10.
        linePosition = p;
        for (int i = 0; i < POSITION::numAxes; ++i)
            linePosition[i] -= MySettings.ui3DAxisOrigin[i];
        host->SetSimPosition (true, p);
    }
    else
    {
        linePosition.SetUndefined();
        host->SetSimPosition (false, POSITION());
    }
}

int Comp_GCode::GetSelectedLine (int i) const noexcept
{
    return i >= 0 && (size_t) i < selectedLines.size() ? selectedLines[(size_t) i] : -1;
}

//==============================================================================
void Comp_GCode::centreOn (int row)
{
    // The first true keeps selectRow from scrolling, the second drops the earlier selection.
    // Scrolling goes to half a page past the row and then back to it: with 20 rows on screen and
    // the list at its top, row 100 first brings in row 110 at the lower edge, which leaves row 100
    // near the middle.
    listBox.selectRow (row, true, true);
    listBox.scrollToEnsureRowIsOnscreen (row + listBox.getNumRowsOnScreen() / 2);
    listBox.scrollToEnsureRowIsOnscreen (row);
}

void Comp_GCode::SelectRow (int row)
{
    simulationFollowsSelection = true;
    if (row >= 0 && row < rowCount())
        centreOn (row);
}

void Comp_GCode::SelectRowNoSimUpdate (int row)
{
    // The list box calls selectedRowsChanged before selectRow or deselectAllRows returns, so the
    // flag is off for just that call. The selected lines are still copied; marker and slider stay
    // put. It has to be set back before leaving, or later clicks would no longer move the
    // simulation.
    simulationFollowsSelection = false;
    if (row < 0 || row >= rowCount())
        listBox.deselectAllRows();
    else
        centreOn (row);
    simulationFollowsSelection = true;
}

void Comp_GCode::SelectRowNoSimUpdateASync (int row)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return SelectRowNoSimUpdate (row);
    // The listing may be gone by the time the posted call runs; the weak reference then gives null
    // and nothing is selected.
    juce::WeakReference<Comp_GCode> self (this);
    juce::MessageManager::callAsync ([self, row] {
        if (auto* s = self.get())
            s->SelectRowNoSimUpdate (row);
    });
}

//==============================================================================
void Comp_GCode::LineNext()
{
    // Row 0 counts as 1 in the four stepping methods. Here no selection, row 0 and row 1 lead to
    // row 2, and row 5 leads to 6; on the last row nothing changes.
    const int sel = selected();
    const int target = sel < 0 ? 2 : juce::jmax (sel, 1) + 1;
    if (target < rowCount())
        SelectRow (target);
}

void Comp_GCode::LinePrevious()
{
    // The subtraction starts from 1 or more, so the target is never negative; the upper test
    // covers an empty listing. Row 5 leads to 4, rows 1 and 0 to 0.
    const int sel = selected();
    const int target = sel < 0 ? 0 : juce::jmax (sel, 1) - 1;
    if (target < rowCount())
        SelectRow (target);
}

void Comp_GCode::LineNextPage()
{
    const int target = juce::jmax (selected(), 1) + listBox.getNumRowsOnScreen();
    if (target < rowCount())
        SelectRow (target);
}

void Comp_GCode::LinePreviousPage()
{
    // The target can be negative here, so both ends are tested: with 20 rows visible, row 10 gives
    // -10 and nothing moves.
    const int target = juce::jmax (selected(), 1) - listBox.getNumRowsOnScreen();
    if (target >= 0 && target < rowCount())
        SelectRow (target);
}

void Comp_GCode::StepSimulation (double delta)
{
    simSlider.SetValue (simSlider.GetValue() + delta);
}

//==============================================================================
int Comp_GCode::FindNext (bool wrap)
{
    if (! programLoaded() || findText.isEmpty())
        return -1;
    const int sel = selected();
    // The search object works on a row count and a callback instead of a copy of the text. The
    // callback holds this, so the object stays local to the method. Rows are trimmed at both ends,
    // unlike painting, which keeps leading blanks.
    ListingSearch search (rowCount(), [this] (int r) { return trimmedLine (r); });
    const int row = search.FindText (findText, sel < 0 ? 1 : sel + 1, wrap);
    if (row > 0)
        SelectRow (row);
    return row;
}

// Start rows differ between the searches: with row 7 selected, FindComment and FindSpindle pass 7,
// while FindNext and FindToolChange pass 8.
int Comp_GCode::FindComment (bool wrap)
{
    if (! programLoaded())
        return -1;
    const int sel = selected();
    ListingSearch search (rowCount(), [this] (int r) { return trimmedLine (r); });
    const int row = search.FindComment (sel < 0 ? 0 : sel, wrap);
    if (row > 0)
        SelectRow (row);
    return row;
}

int Comp_GCode::FindToolChange (bool wrap)
{
    if (! programLoaded())
        return -1;
    const int sel = selected();
    ListingSearch search (rowCount(), [this] (int r) { return trimmedLine (r); });
    const int row = search.FindToolChange (sel < 0 ? 0 : sel + 1, wrap);
    if (row > 0)
        SelectRow (row);
    return row;
}

int Comp_GCode::FindSpindle (bool wrap)
{
    if (! programLoaded())
        return -1;
    const int row = FindSpindleAfter (selected(), wrap);
    if (row > 0)
        SelectRow (row);
    return row;
}

int Comp_GCode::FindToolChangeBefore (int row) const
{
    if (! programLoaded())
        return -1;
    return ListingSearch (rowCount(), [this] (int r) { return trimmedLine (r); }).FindToolChangeBefore (row);
}

int Comp_GCode::FindToolChangeAfter (int row) const
{
    if (! programLoaded())
        return -1;
    return ListingSearch (rowCount(), [this] (int r) { return trimmedLine (r); }).FindToolChangeAfter (row);
}

int Comp_GCode::FindSpindleBefore (int row) const
{
    if (! programLoaded())
        return -1;
    return ListingSearch (rowCount(), [this] (int r) { return trimmedLine (r); }).FindSpindleBefore (row);
}

int Comp_GCode::FindSpindleAfter (int row, bool wrap) const
{
    if (! programLoaded())
        return -1;
    return ListingSearch (rowCount(), [this] (int r) { return trimmedLine (r); }).FindSpindleAfter (row, wrap);
}

//==============================================================================
int Comp_GCode::GetFirstBookmark() const { return bookmarks.isEmpty() ? 0 : bookmarks.getFirst(); }

int Comp_GCode::GetLastBookmark() const { return bookmarks.isEmpty() ? 0 : bookmarks.getLast(); }

void Comp_GCode::SelectNextBookmark()
{
    // The array is ascending, so the first bookmark above the selection is the nearest. No
    // selection is -1 and lets a bookmark on row 0 match. After the last bookmark nothing happens;
    // there is no wrapping.
    const int sel = selected();
    for (int b : bookmarks)
        if (b > sel)
            return SelectRow (b);
}

void Comp_GCode::SelectPreviousBookmark()
{
    const int sel = selected();
    for (int i = bookmarks.size(); --i >= 0;)
        if (bookmarks[i] < sel)
            return SelectRow (bookmarks[i]);
}

void Comp_GCode::SelectAllBookmarks()
{
    listBox.deselectAllRows();
    for (int b : bookmarks)
        listBox.selectRow (b, true, false);
    const int first = bookmarks.isEmpty() ? 0 : bookmarks.getFirst();
    listBox.scrollToEnsureRowIsOnscreen (first + listBox.getNumRowsOnScreen() / 2);
    listBox.scrollToEnsureRowIsOnscreen (first);
}

// Set and array hold the same rows: the set answers the lookup for each painted row, the array
// gives the order for stepping. New rows go at the array's end, so a caller sorts it when done.
void Comp_GCode::toggle (int row)
{
    if (bookmarkSet.erase (row) != 0)
        bookmarks.removeFirstMatchingValue (row);
    else
    {
        bookmarkSet.insert (row);
        bookmarks.add (row);
    }
}

void Comp_GCode::ToggleSelectedBookmarks()
{
    std::vector<int> rows;
    for (int i = 0; i < listBox.getNumSelectedRows(); ++i)
        rows.push_back (listBox.getSelectedRow (i));
    for (int r : rows)
        toggle (r);
    for (int r : rows)
        listBox.repaintRow (r);
    // Puts added rows in their place: 3 and 9 with 5 toggled on are 3, 9, 5 until here. Stepping
    // to the next or previous bookmark needs 3, 5, 9.
    bookmarks.sort();
}

void Comp_GCode::ToggleBookmarks (int from, int to)
{
    for (int r = from; r < to; ++r)
        toggle (r);
    for (int r = from; r < to; ++r)
        listBox.repaintRow (r);
    bookmarks.sort();
}

void Comp_GCode::ClearBookmarks()
{
    // The rows have to be marked while the array still lists them. repaintRow only asks for a
    // later paint, which then finds the set empty.
    for (int r : bookmarks)
        listBox.repaintRow (r);
    bookmarkSet.clear();
    bookmarks.clear();
}

//==============================================================================
void Comp_GCode::selectedRowsChanged (int)
{
    {
        // The block ends the write lock before the marker and slider are updated, so a reading
        // thread waits only for the copy.
        const juce::ScopedWriteLock guard (selectedLinesLock);
        selectedLines.clear();
        const int n = listBox.getNumSelectedRows();
        selectedLines.reserve ((size_t) n);
        for (int i = 0; i < n; ++i)
            selectedLines.push_back (listBox.getSelectedRow (i));
    }
    if (! simulationFollowsSelection)
        return;

    POSITION position;
    double length = -1.0;
    toolpath.GetLineEnd (GetSelectedRow(), position, length);
    SetLinePosition (position);
    // The slider's fraction is of the toolpath's own length, the one its
    // moves are looked up in, so that the two never disagree.
    const double total = toolpath.GetPathLength();
    // A line ending at 250 of a path 1000 long puts the slider at 0.25. The test on total keeps
    // zero out of the division, and the silent setter keeps the slider from selecting a line in
    // return.
    if (length >= 0.0 && total > 0.0)
        simSlider.SetValueSilent (length / total);
}

//==============================================================================
void Comp_GCode::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    const SettingsStruct& s = MySettings;
    if (isSelected)
        g.fillAll (juce::Colour (s.uiGCodeColorBack).contrasting (0.15f));
    // Drawn before the row test, so the strip also continues beside the empty space below the last
    // line. The low alpha lets the selection's fill show through.
    g.setColour (bookmarkSet.count (row) != 0 ? juce::Colours::red.withAlpha (0.2f) : juce::Colours::grey.withAlpha (0.2f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, gutterWidth, (float) height));
    if (row < 0 || row >= rowCount())
        return;

    const float w1 = juce::jmin (gutterWidth, (float) width);
    g.setFont (lineNumberFont);
    g.setColour (juce::Colour (s.uiGCodeColorLineNo));
    g.drawText (juce::String (row + 1) + ":", juce::Rectangle<float> (0.0f, 0.0f, w1, (float) height),
                juce::Justification::centredRight, false);
    float x = w1;
    float remaining = (float) width - w1;
    const float gap = juce::jmin (lineNumberDigitWidth, remaining);
    x += gap;
    remaining -= gap;

    g.setFont (codeFont);
    bool ended = false;
    ListingRowColours::Split (lineText (row).trimEnd(), s.gcodeOptionalBlock != 0,
                              [&] (const juce::String& text, ListingRowColours::Kind kind) {
        // Returning leaves only this callback, not Split, so the flag makes the pieces after the
        // dots pass without drawing.
        if (ended)
            return;
        if (3.0f * codeDigitWidth > remaining)
        {
            // No room for three more digits: the rest becomes "...".
            g.setColour (juce::Colour (s.uiGCodeColorOther));
            g.drawText ("...", juce::Rectangle<float> (x, 0.0f, juce::jmax (remaining, 0.0f), (float) height),
                        juce::Justification::centredLeft, false);
            ended = true;
            return;
        }
        g.setColour (colourOf (kind));
        g.drawText (text, juce::Rectangle<float> (x, 0.0f, remaining, (float) height), juce::Justification::centredLeft,
                    false);
        const float advance = juce::jmin ((float) text.length() * codeDigitWidth, remaining);
        x += advance;
        remaining -= advance;
    });
}

void Comp_GCode::paint (juce::Graphics& g)
{
    const SettingsStruct& s = MySettings;
    Corvantix::DrawRoundedRectFilled (g, getLocalBounds(), juce::Colour (s.uiColorOutline), juce::Colour (s.uiGCodeColorBack),
                           s.uiOutlineRadius, s.uiOutlineThick);
}

void Comp_GCode::resized()
{
    // Taken from the bottom up, the list box getting the rest. At a height of 400 the area runs
    // from 4 to 394, the slider from 379 to 394, and after a gap of 2 the list box ends at 377.
    // The limits keep a very low panel from giving negative heights.
    auto b = getLocalBounds().reduced (4);
    b.setHeight (juce::jmax (getHeight() - 10, 0));
    // The MDI panel's place at the bottom stays empty until the MDI line is part of the program.
    const int sliderH = juce::jmin (sliderHeight, b.getHeight());
    auto sliderRow = b.removeFromBottom (sliderH);
    simSlider.setBounds (sliderRow.getX() + 1, sliderRow.getY(), juce::jmax (sliderRow.getWidth() - 1, 0), sliderRow.getHeight());
    b.removeFromBottom (juce::jmin (2, b.getHeight()));
    listBox.setBounds (b);
}

//==============================================================================
bool Comp_GCode::keyPressed (const juce::KeyPress& key, juce::Component* from)
{
    // Plain Up and Down return false, so the list box moves the selection itself. Other keys
    // return true whatever the host answers, which keeps them from the list box's own handling.
    const auto code = key.getKeyCode();
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && key.getModifiers().withoutMouseButtons().isAnyModifierKeyDown() == false)
    {
        host->RequestRepaint();
        return false;
    }
    int id = 0;
    if (commands != nullptr)
    {
        // Modifiers fill the upper 32 bits and the key code the lower: Shift (1) with key 65 gives
        // 4294967361. The unsigned cast stops a negative code from overwriting the modifiers, and
        // mouse buttons are removed so that a held button does not change the key.
        const auto modifiers = (std::uint32_t) key.getModifiers().withoutMouseButtons().getRawFlags();
        id = commands->FindCommandByKey (((std::int64_t) modifiers << 32) | (std::uint32_t) code);
    }
    if (id >= firstJogCommand && id <= lastJogCommand)
        host->KeyStateChanged (true, this);
    else
        host->KeyPressed (key, from);
    return true;
}

void Comp_GCode::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    juce::ignoreUnused (row);
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        if (commands != nullptr)
            commands->StartRefreshTimer();
        showMenu (true, e);
        return;
    }
    host->TriggerRepaint();
}

void Comp_GCode::listBoxItemDoubleClicked (int, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    if (e.mods.isCtrlDown())
        SetLinePosition (POSITION::Undefined());
    else
        host->CenterViewOnPosition();
    host->TriggerRepaint();
}

void Comp_GCode::mouseDown (const juce::MouseEvent& e)
{
    // The list box's own events (outside the rows); the rows report through the model.
    if (e.eventComponent != &listBox || ! e.mods.isPopupMenu())
        return;
    showMenu (false, e);
}

// Needs commands to be set, which BuildMenu tests. The item's ID is the command's own, so the
// menu's result can be run without a table. Enabled and ticked are read once, when the menu is
// built.
void Comp_GCode::addCommandItem (juce::PopupMenu& menu, int id, bool withGroupName) const
{
    const CommandInfo* info = commands->GetCommand (id);
    if (info == nullptr)
        return;
    juce::String text = info->GetDisplayName();
    if (withGroupName)
        if (const CommandInfo* group = commands->GetCommand (commandMoveGroup))
            text = group->GetDisplayName() + "/" + text;
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.shortcutKeyDescription = info->GetShortcutText();
    item.isEnabled = info->enabled.load();
    item.isTicked = info->checked.load();
    menu.addItem (item);
}

juce::PopupMenu Comp_GCode::BuildMenu (bool rowMenu) const
{
    juce::PopupMenu menu;
    if (commands == nullptr)
        return menu;
    if (rowMenu)
    {
        addCommandItem (menu, commandStartFromLine, false);
        menu.addSeparator();
        addCommandItem (menu, commandMoveToLine, true);
        addCommandItem (menu, commandMoveToLineXY, true);
        addCommandItem (menu, commandCameraToLineXY, true);
        menu.addSeparator();
        addCommandItem (menu, commandCopy, false);
        addCommandItem (menu, commandCopyLine, false);
        addCommandItem (menu, commandPaste, false);
    }
    else
    {
        addCommandItem (menu, commandCopy, false);
        addCommandItem (menu, commandPaste, false);
    }
    menu.addSeparator();
    addCommandItem (menu, commandOpen, false);
    addCommandItem (menu, commandClose, false);
    return menu;
}

void Comp_GCode::showMenu (bool rowMenu, const juce::MouseEvent& e)
{
    // A target area of no size at the mouse position opens the menu there. The call returns at
    // once and the choice comes to menuDone.
    const auto at = e.getScreenPosition();
    BuildMenu (rowMenu).showMenuAsync (juce::PopupMenu::Options()
                                           .withTargetComponent (this)
                                           .withTargetScreenArea ({ at.x, at.y, 0, 0 })
                                           .withMinimumWidth (0),
                                       juce::ModalCallbackFunction::forComponent (&Comp_GCode::menuDone, this));
}

void Comp_GCode::menuDone (int result, Comp_GCode* listing)
{
    // A result after the listing was deleted finds a null listing.
    if (listing != nullptr)
        listing->OnPopupMenuResult (result);
}

void Comp_GCode::OnPopupMenuResult (int result)
{
    if (result != 0 && commands != nullptr)
        commands->RunCommand (result, nullptr);
}
