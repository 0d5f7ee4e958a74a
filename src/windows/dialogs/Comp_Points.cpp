/*
 * Collects pairs of source and destination points and fits the target's transformation to them.
 * Pairs arrive from typed cells, position choices, the machine point list, a file or the
 * clipboard, and all end up in `pairs`, which the table displays directly. Each fit starts from
 * `saved`, the transformation found at opening: Redraw writes a preview into the live
 * transformation, OK puts the saved one back before committing with an undo step, and Cancel only
 * puts it back. Code that alters `pairs` must call Refresh afterwards, or the cells keep their old
 * text.
 */
#include "windows/dialogs/Comp_Points.h"
#include "shell/ClipboardText.h"

#include "core/AppServices.h"
#include "core/NumberUtils.h"
#include "core/Poly.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }
bool inches() { return MySettings.units == 1; }
bool definedXYZ (const POSITION& p) { return std::isfinite (p[0]) && std::isfinite (p[1]) && std::isfinite (p[2]); }

/** The file last chosen in a points dialog: every dialog of the run starts
    there, so it outlives each one. */
juce::File lastChosenFile;

// Used for the cells alone. The configured number of decimals is limited to 0 to 8, and rounding
// here does not touch the values held in `pairs`.
juce::String formatValue (double v)
{
    return juce::String (Corvantix::FormatDouble (v, juce::jlimit (0, 8, (int) MySettings.uiPositionNoOfDecimals), false));
}

// Columns count from 1, like the column ids given to the table header. Anything other than 1 to 3
// ends at destinationY, so callers check the range first.
double& field (PointPair& p, int column)
{
    switch (column)
    {
        case 1: return p.sourceX;
        case 2: return p.sourceY;
        case 3: return p.destinationX;
        default: return p.destinationY;
    }
}

// The outcomes fitted and empty have no message and yield an empty string; both callers sort them
// out before showing a refusal.
juce::String refusalText (PointFitOutcome outcome)
{
    switch (outcome)
    {
        case PointFitOutcome::tooFew:
            return tr ("DlgPoints/At least three point pairs are needed; nothing was changed.");
        case PointFitOutcome::collinear:
            return tr ("DlgPoints/The source points lie on one straight line; nothing was changed.");
        case PointFitOutcome::notFinite:
            return tr ("DlgPoints/A point is not a number; nothing was changed.");
        case PointFitOutcome::singular:
            return tr ("DlgTrans/The transformation would not be invertible; nothing was changed.");
        default:
            return {};
    }
}
} // namespace

// Packs a pair into one POSITION so that it can be written as an ordinary coordinate line: the
// source goes into X and Y, the destination into U and V (indices 6 and 7). A pair from (1, 2) to
// (3, 4) fills slots 0, 1, 6 and 7 with these numbers, and the other axes stay undefined.
juce::String FormatPointPairLine (const PointPair& pair)
{
    POSITION p = POSITION::Undefined();
    p[0] = pair.sourceX;
    p[1] = pair.sourceY;
    p[6] = pair.destinationX;
    p[7] = pair.destinationY;
    return juce::String (p.ToString());   // ends with a blank after V
}

// The counterpart of FormatPointPairLine, shared by Load and Paste. Blank lines and lines starting
// with '/' or ';' are passed over. A line that cannot be parsed, or that lacks a finite X, Y, U or
// V, is dropped without a message, so bad input shows up as fewer pairs rather than as an error.
std::vector<PointPair> ReadPointPairLines (const juce::StringArray& lines)
{
    std::vector<PointPair> read;
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line[0] == '/' || line[0] == ';')
            continue;
        bool ok = false;
        const POSITION p = POSITION::FromString (line.toStdString(), &ok);
        if (ok && std::isfinite (p[0]) && std::isfinite (p[1]) && std::isfinite (p[6]) && std::isfinite (p[7]))
            read.push_back ({ p[0], p[1], p[6], p[7] });
    }
    return read;
}

//==============================================================================
/** A table cell: edited by a double click; a single click selects its row. */
class Comp_Points::Cell final : public juce::Label
{
public:
    explicit Cell (Comp_Points& o) : owner (o)
    {
        // The last argument makes an edit count when the cell loses focus instead of being
        // discarded.
        setEditable (false, true, false);
        setJustificationType (juce::Justification::centred);
    }
    // The label covers the table row and receives the click in its place, so the row has to be
    // selected from here.
    void mouseDown (const juce::MouseEvent& e) override
    {
        owner.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
        juce::Label::mouseDown (e);
    }
    void textWasEdited() override { owner.SetCell (row, column, getText()); }

    // Not fixed for the life of the cell: the table reuses its cell components, and
    // refreshComponentForCell sets both again each time.
    int row = 0, column = 1;

private:
    Comp_Points& owner;
};

//==============================================================================
Comp_Points::Comp_Points (ProgramTransformTarget& t) : Comp_WithButtons (true, false), target (t), saved (t.GetTransformation())
{
    setName ("Points");
    SetTitle (tr ("DlgPoints/Points"));
    const auto textColour = juce::Colour (MySettings.uiColorText).withAlpha (0.9f);
    for (auto* l : { &sourceLabel, &destinationLabel })
    {
        l->setJustificationType (juce::Justification::centredLeft);
        l->setColour (juce::Label::textColourId, textColour);
        l->setWantsKeyboardFocus (false);
        addAndMakeVisible (*l);
    }
    sourceLabel.setText (tr ("DlgPoints/Source"), juce::dontSendNotification);
    destinationLabel.setText (tr ("DlgPoints/Destination"), juce::dontSendNotification);

    for (auto* c : { &sourceChoice, &destinationChoice })
    {
        c->addItem ("---", none);
        c->addItem (tr ("DlgPoints/Zero"), zero);
        c->addItem (tr ("DlgPoints/G-Code Line"), programLine);
        c->addItem (tr ("DlgPoints/Position"), position);
        c->addItem (tr ("DlgPoints/Camera"), camera);
        c->addItem ("---", fromPointsGap);
        c->addItem (tr ("DlgPoints/From Points"), fromPoints);
        // The starting choice is set before the listener is attached and without notification, so
        // building the dialog triggers no fill.
        c->SetSelectedId (none, juce::dontSendNotification);
        c->SetListener (this);
        addAndMakeVisible (*c);
    }
    sourceTake.setButtonText ("V");
    destinationTake.setButtonText ("V");
    addButton.setButtonText (tr ("DlgPoints/Add"));
    updateButton.setButtonText (tr ("DlgPoints/Update"));
    deleteButton.setButtonText (tr ("DlgPoints/Delete"));
    redrawButton.setButtonText (tr ("DlgPoints/Redraw"));
    loadButton.setButtonText (tr ("DlgPoints/Load ..."));
    saveButton.setButtonText (tr ("DlgPoints/Save ..."));
    for (auto* b : { &sourceTake, &destinationTake, &addButton, &updateButton, &deleteButton, &redrawButton, &loadButton,
                     &saveButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    table.setModel (this);
    table.setOutlineThickness (1);
    table.setMultipleSelectionEnabled (false);
    table.setRowHeight ((int) Corvantix::CreateUIFont (15.0f).getHeight() + 2);
    table.setHeaderHeight (17);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
    const char* const names[4] = { "X", "Y", "X", "Y" };
    // JUCE does not allow 0 as a column id, so ids run from 1 to 4, and field() relies on exactly
    // this numbering. Equal minimum and maximum widths keep the columns fixed.
    for (int i = 0; i < 4; ++i)
        table.getHeader().addColumn (names[i], i + 1, 93, 93, 93, flags);
    addAndMakeVisible (table);
    setSize (437, 405);
}

// Detaches the model so that the table cannot ask for rows or cells while the dialog is being
// taken apart.
Comp_Points::~Comp_Points() { table.setModel (nullptr); }

//==============================================================================
void Comp_Points::Refresh()
{
    // updateContent fetches the row count again and sends the visible cells through
    // refreshComponentForCell, which is how changed values reach the labels.
    table.updateContent();
    table.repaint();
}

void Comp_Points::SelectRow (int row)
{
    if (row < 0 || row >= (int) pairs.size())
        table.deselectAllRows();
    else
        table.selectRow (row);
}

// The table's selection can point past the end of `pairs` until the next Refresh; such a row is
// reported as -1, the same as no selection.
int Comp_Points::GetSelectedRow() const
{
    const int row = table.getSelectedRow();
    return row >= 0 && row < (int) pairs.size() ? row : -1;
}

// Accepts a decimal comma as well as a point, so "2,5" is stored as 2.5. Text that does not begin
// with a number, such as "abc" or an empty cell, and values that are not finite are stored as 0,
// which keeps typed input from putting a NaN into the fit.
void Comp_Points::SetCell (int row, int column, const juce::String& text)
{
    if (row < 0 || row >= (int) pairs.size() || column < 1 || column > 4)
        return;
    const std::string s = text.replace (",", ".").trim().toStdString();
    const char* end = s.c_str();
    const double v = Corvantix::StrToDouble (s.c_str(), &end);
    field (pairs[(size_t) row], column) = end != s.c_str() && std::isfinite (v) ? v : 0.0;
    Refresh();
}

double Comp_Points::GetCell (int row, int column) const
{
    if (row < 0 || row >= (int) pairs.size() || column < 1 || column > 4)
        return std::nan ("");
    // The cast is needed only because field() hands out a writable reference; the pair is just
    // read here.
    return field (const_cast<PointPair&> (pairs[(size_t) row]), column);
}

// Gives the X and Y of a choice in the display unit. On false, x and y may already have been
// overwritten, so a caller may use them only after true. The "---" entries end in the default case
// and count as no value.
bool Comp_Points::GetChoiceValue (int id, double& x, double& y)
{
    const bool in = inches();
    switch (id)
    {
        case zero:
            x = y = 0.0;
            return true;
        case programLine:
        {
            const POSITION line = target.GetSelectedLinePosition();
            if (! IsDefinedOnAllAxes (line))
                return false;
            // MachineToProgram works on the position before the unit conversion, so this order
            // must stay. Unlike the two choices below, the result is in program coordinates.
            const POSITION p = POSITION::MmToInch (target.MachineToProgram (line), in);
            x = p[0];
            y = p[1];
            return std::isfinite (x) && std::isfinite (y);
        }
        case position:
        case camera:
        {
            POSITION machine = target.GetMachinePosition();
            if (! IsDefinedOnAllAxes (machine))
                return false;
            if (id == camera)
            {
                // The camera offset is looked up for the current Z and added before the unit
                // conversion, while both are still in millimetres. A machine X of 101.6 with an
                // offset of 25.4 gives 127, which becomes 5 when inches are shown.
                const POSITION offset = target.GetCameraOffsetAt (machine[2]);
                machine[0] += offset[0];
                machine[1] += offset[1];
            }
            const POSITION p = POSITION::MmToInch (machine, in);
            x = p[0];
            y = p[1];
            return std::isfinite (x) && std::isfinite (y);
        }
        default:
            return false;
    }
}

// Each side is taken on its own, and a side whose choice yields no value keeps what it had. A row
// of -1 is ignored, so the take buttons and Update do nothing without a selection.
void Comp_Points::takeChoices (int row, bool source, bool destination)
{
    if (row < 0 || row >= (int) pairs.size())
        return;
    auto& pair = pairs[(size_t) row];
    double x = 0.0, y = 0.0;
    if (source && GetChoiceValue (sourceChoice.GetSelectedId(), x, y))
    {
        pair.sourceX = x;
        pair.sourceY = y;
    }
    if (destination && GetChoiceValue (destinationChoice.GetSelectedId(), x, y))
    {
        pair.destinationX = x;
        pair.destinationY = y;
    }
}

// Writes one side of consecutive pairs, starting at the selected row or at the first row if none
// is selected, and extends the list as needed. With 3 pairs, row index 1 selected and 4 usable
// points, indices 1 to 4 are written and the list grows to 5 pairs. The other side of existing
// pairs is left alone.
void Comp_Points::fillFromMachinePoints (bool destination)
{
    auto* list = target.GetMachinePoints();
    if (list == nullptr)
        return;
    int row = juce::jmax (0, GetSelectedRow());
    for (int i = 0; i < list->GetCount(); ++i)
    {
        const POSITION p = list->GetPosition (i);
        // A point without a finite X, Y or Z is skipped and uses up no row, so the points after it
        // close up.
        if (! definedXYZ (p))
            continue;
        if (row >= (int) pairs.size())
            pairs.resize ((size_t) row + 1);
        auto& pair = pairs[(size_t) row];
        (destination ? pair.destinationX : pair.sourceX) = p[0];
        (destination ? pair.destinationY : pair.sourceY) = p[1];
        ++row;
    }
    Refresh();
}

// Choices with an id below fromPointsGap merely stay selected until a button reads them. Ids from
// there on act at once, like a command.
void Comp_Points::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    auto* choice = sender == &sourceChoice ? &sourceChoice : sender == &destinationChoice ? &destinationChoice : nullptr;
    if (choice == nullptr || value < fromPointsGap)
        return;
    // Back to no choice, so that the same command can be picked again. Sending no notification
    // avoids calling this method from within itself.
    choice->SetSelectedId (none, juce::dontSendNotification);
    fillFromMachinePoints (choice == &destinationChoice);
}

//==============================================================================
void Comp_Points::restoreSaved() { target.GetTransformation() = saved; }

// Starts from the saved transformation each time, so pressing Redraw repeatedly does not build one
// preview upon another. An empty list is no error and simply leaves the saved state in place.
PointFitOutcome Comp_Points::applyFit()
{
    restoreSaved();
    const auto outcome = ApplyPointPairs (target.GetTransformation(), pairs, inches());
    if (outcome != PointFitOutcome::fitted && outcome != PointFitOutcome::empty)
        target.ShowRefusal (GetTitle(), refusalText (outcome));
    return outcome;
}

void Comp_Points::OnOK()
{
    // Removes any preview first, so that the undo step below is taken from the state the dialog
    // found at opening. The fit then runs on a copy, and a refusal leaves the live transformation
    // at the saved one.
    restoreSaved();
    TransformationCls fitted (saved);
    const auto outcome = ApplyPointPairs (fitted, pairs, inches());
    if (outcome == PointFitOutcome::empty)
        return;   // nothing to fit: the transformation stays as it was
    if (outcome != PointFitOutcome::fitted)
    {
        target.ShowRefusal (GetTitle(), refusalText (outcome));
        target.RedrawIfAuto();   // a preview shown before is gone
        KeepOpenAfterOk();
        return;
    }
    // Must come before the assignment; afterwards the state to return to would already be
    // overwritten.
    target.PushUndo();
    target.GetTransformation() = fitted;
    target.RedrawIfAuto();
}

// Redraw has written its preview into the target itself, so closing without OK has to put the
// saved transformation back and renew the drawing.
void Comp_Points::OnCancel()
{
    restoreSaved();
    target.RedrawIfAuto();
}

void Comp_Points::OnOtherButton (juce::Button* button)
{
    const int selected = GetSelectedRow();
    if (button == &sourceTake || button == &destinationTake)
    {
        takeChoices (selected, button == &sourceTake, button == &destinationTake);
    }
    else if (button == &addButton)
    {
        pairs.emplace_back();
        takeChoices ((int) pairs.size() - 1, true, true);
        // The table has to learn the new row count before the new row can be selected, because
        // JUCE ignores a selection beyond the count it knows.
        Refresh();
        SelectRow ((int) pairs.size() - 1);
    }
    else if (button == &updateButton)
    {
        takeChoices (selected, true, true);
    }
    else if (button == &deleteButton)
    {
        if (selected < 0)
            return;
        pairs.erase (pairs.begin() + selected);
        Refresh();
        // Selects the pair that moved into the gap, or the new last one: deleting index 2 of 3
        // pairs selects index 1. Deleting the only pair gives -1, which SelectRow turns into no
        // selection.
        SelectRow (juce::jmin (selected, (int) pairs.size() - 1));
    }
    else if (button == &redrawButton)
    {
        applyFit();
        // Runs after a refusal too, since applyFit has by then taken away an earlier preview.
        target.RedrawIfAuto();
    }
    else if (button == &loadButton)
    {
        const juce::File start = lastChosenFile == juce::File() ? target.profileFolder : lastChosenFile;
        const auto path = target.ChoosePointFile (false, start);
        if (path.isNotEmpty())
            LoadFile (juce::File (path));
    }
    else if (button == &saveButton)
    {
        const juce::File start = lastChosenFile == juce::File() ? target.profileFolder : lastChosenFile;
        const auto path = target.ChoosePointFile (true, start);
        if (path.isNotEmpty())
        {
            // SaveFile does not record the file it is given, whereas LoadFile does, so the path is
            // remembered here.
            lastChosenFile = juce::File (path);
            SaveFile (lastChosenFile);
        }
    }
    // Needed for the take buttons and Update, which change `pairs` without refreshing the table
    // themselves.
    Refresh();
}

//==============================================================================
juce::String Comp_Points::CopyText() const
{
    // Uses the same line format as SaveFile, so copied text can be kept as a point file and lines
    // from such a file can be pasted.
    juce::StringArray lines;
    for (const auto& p : pairs)
        lines.add (FormatPointPairLine (p));
    return lines.joinIntoString ("\n");
}

// Replaces the pairs instead of adding to them; text without one usable line empties the list. The
// selection is dropped because its row no longer stands for the same pair.
void Comp_Points::PasteText (const juce::String& text)
{
    pairs = ReadPointPairLines (juce::StringArray::fromLines (text));
    Refresh();
    table.deselectAllRows();
}

// Returns false only for a missing file, and then nothing has changed. A file that exists but
// holds no usable line still returns true and leaves the list empty.
bool Comp_Points::LoadFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    lastChosenFile = file;
    juce::StringArray lines;
    file.readLines (lines);
    pairs = ReadPointPairLines (lines);
    Refresh();
    table.deselectAllRows();
    return true;
}

bool Comp_Points::SaveFile (const juce::File& file) const
{
    juce::String text;
    for (const auto& p : pairs)
        text << FormatPointPairLine (p) << "\n";
    // The two flags select UTF-8 without a byte order mark, and the last argument fixes line feeds
    // as line ends on every platform.
    return file.replaceWithText (text, false, false, "\n");
}

// The ids are the ones given to the menu in mouseDown: 1 copies and 2 pastes.
void Comp_Points::RunMenuItem (int id)
{
    if (id == 1)
        juce::SystemClipboard::copyTextToClipboard (CopyText());
    else if (id == 2)
        PasteText (Corvantix::ReadClipboardText());
}

void Comp_Points::mouseDown (const juce::MouseEvent& e)
{
    // Opens the menu only for a click on the dialog's own background; clicks that began on a child
    // component are left to that child.
    if (! e.mods.isPopupMenu() || e.originalComponent != this)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, tr ("DlgPoints/Copy"));
    menu.addItem (2, tr ("DlgPoints/Paste"));
    // The menu is answered later, when the dialog may already have been deleted. The safe pointer
    // then reads as null, and an id of 0 means the menu was dismissed.
    juce::Component::SafePointer<Comp_Points> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                            juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 1, 1)),
                        [self] (int id) {
                            if (self != nullptr && id > 0)
                                self->RunMenuItem (id);
                        });
}

//==============================================================================
int Comp_Points::getNumRows() { return (int) pairs.size(); }

// A selected row is filled with the text colour, and the cells draw their text in the background
// colour to match. Otherwise every second row gets a slight tint.
void Comp_Points::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    const auto back = table.findColour (juce::ListBox::backgroundColourId);
    if (selected)
        g.fillAll (table.findColour (juce::ListBox::textColourId));
    else if (row % 2 == 1)
        g.fillAll (back.contrasting (0.05f));
}

void Comp_Points::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) pairs.size())
        return;
    g.setColour (table.findColour (selected ? juce::ListBox::backgroundColourId : juce::ListBox::textColourId));
    g.setFont (Corvantix::CreateUIFont (15.0f));
    g.drawText (formatValue (GetCell (row, column)), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// JUCE hands over the component used before and expects it to be reused or deleted; the table owns
// whatever is returned. A Cell is kept and given its new place, and anything else, including null,
// is replaced.
juce::Component* Comp_Points::refreshComponentForCell (int row, int column, bool selected, juce::Component* existing)
{
    auto* cell = dynamic_cast<Cell*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new Cell (*this);
    }
    const auto colour = table.findColour (selected ? juce::ListBox::backgroundColourId : juce::ListBox::textColourId);
    cell->setColour (juce::Label::textColourId, colour);
    cell->setColour (juce::Label::textWhenEditingColourId, colour);
    cell->row = row;
    cell->column = column;
    // Rows past the end of `pairs` get an empty label. Setting the text without notification keeps
    // a refresh from being announced as a change.
    cell->setText (row < (int) pairs.size() ? formatValue (GetCell (row, column)) : juce::String(), juce::dontSendNotification);
    return cell;
}

//==============================================================================
void Comp_Points::ResizedContent (juce::Rectangle<int>& area)
{
    auto r = area.withTrimmedTop (6).reduced (11, 0);
    const int x = r.getX(), x2 = r.getX() + 200;
    int y = r.getY();
    sourceLabel.setBounds (x, y, 100, 22);
    destinationLabel.setBounds (x2, y, 100, 22);
    y += 28;
    sourceChoice.setBounds (x, y, 150, 26);
    sourceTake.setBounds (x + 155, y + 2, 22, 22);
    destinationChoice.setBounds (x2, y, 150, 26);
    destinationTake.setBounds (x2 + 155, y + 2, 22, 22);
    y += 40;
    addButton.setBounds (x, y, 70, 26);
    updateButton.setBounds (x + 80, y, 70, 26);
    deleteButton.setBounds (x + 160, y, 70, 26);
    redrawButton.setBounds (r.getRight() - 70, y, 70, 26);
    y += 44;
    // The table is at most 200 high and never negative. It starts 118 below the top of the area,
    // so an area 300 high leaves it 300 - 118 - 8 = 174.
    table.setBounds (x, y, r.getWidth(), juce::jmax (0, juce::jmin (200, area.getBottom() - y - 8)));
    // The file buttons stand at the left of the OK and Cancel row, just below the content.
    const int buttonY = area.getBottom();
    loadButton.setBounds (x, buttonY, 70, 26);
    saveButton.setBounds (x + 80, buttonY, 70, 26);
}
