/*
 * Edits the warp points, the warp switch and the resolution setting in place: there is no working
 * copy, so each change takes effect at once and closing has nothing to put back. File lines and
 * machine points both become a vector of millimetre positions, which ReplacePoints checks as a
 * whole before it replaces the list in the modal state. The refresh that follows updates the count
 * and the table, and the table paints straight from that same list, converted to the display
 * units.
 */
#include "windows/dialogs/Comp_Warp.h"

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
// Only X, Y and Z have to be finite; a point with other axes undefined is still usable.
bool definedXYZ (const POSITION& p) { return std::isfinite (p[0]) && std::isfinite (p[1]) && std::isfinite (p[2]); }
// Tolerance in millimetres, since points are converted before they are compared.
constexpr double samePlace = 1e-9;

/** The file last chosen in a warp dialog: every dialog of the run starts
    there, so it outlives each one. */
juce::File lastChosenFile;
}

// The flag tells whether the numbers in the lines are inches. Lines that do not parse or lack a
// finite X, Y or Z are dropped without a message, so the result can be empty.
std::vector<POSITION> ReadWarpPointLines (const juce::StringArray& lines, bool in)
{
    std::vector<POSITION> points;
    for (const auto& line : lines)
    {
        if (line.isEmpty() || line[0] == '/' || line[0] == ';')
            continue;
        bool ok = false;
        const POSITION p = POSITION::FromString (line.toStdString(), &ok);
        if (ok && definedXYZ (p))
            points.push_back (POSITION::InchToMm (p, in));
    }
    return points;
}

// Compares each pair once and returns an empty text when the list is acceptable. Points at (10,
// 10, 0) and (10, 10, 0.5) are refused because one place cannot have two heights, while an exact
// duplicate passes. The work grows with the square of the count: 1000 points need 499,500
// comparisons.
juce::String Comp_Warp::CheckPoints (const std::vector<POSITION>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            if (std::abs (points[i][0] - points[j][0]) <= samePlace && std::abs (points[i][1] - points[j][1]) <= samePlace
                && std::abs (points[i][2] - points[j][2]) > samePlace)
                return tr ("DlgWarp/Two points lie at the same X and Y with different heights; the list was not taken.");
    return {};
}

Comp_Warp::Comp_Warp (ProgramTransformTarget& t) : Comp_WithButtons (true, false, false, true, 70, 26), target (t)
{
    setName ("Warp");
    SetTitle (tr ("DlgWarp/Warp"));
    // Edits are already in force when they are made, so the button only closes the dialog.
    GetCancelButton().setButtonText (tr ("Close"));
    const auto textColour = juce::Colour (MySettings.uiColorText).withAlpha (0.9f);

    resolutionLabel.setText (tr ("DlgWarp/Resolution") + ":", juce::dontSendNotification);
    resolutionLabel.setColour (juce::Label::textColourId, textColour);
    resolutionLabel.setWantsKeyboardFocus (false);
    addAndMakeVisible (resolutionLabel);
    resolution.SetRange (0, 100, 0.01, 0.01, 10, 1);
    resolution.SetValue (MySettings.warpResolution);
    resolution.preferredWidth = 150;
    resolution.SetListener (this);
    addAndMakeVisible (resolution);

    countLabel.setFont (Corvantix::CreateUIFontBold (16.0f));
    countLabel.setColour (juce::Label::textColourId, textColour);
    countLabel.setWantsKeyboardFocus (false);
    addAndMakeVisible (countLabel);

    table.setModel (this);
    table.setOutlineThickness (1);
    table.setMultipleSelectionEnabled (false);
    table.setWantsKeyboardFocus (false);
    table.setRowHeight ((int) Corvantix::CreateUIFont (15.0f).getHeight() + 2);
    table.setHeaderHeight (17);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
    // Column ids are the axis index plus one, which paintCell relies on. Equal minimum and maximum
    // widths keep the columns at 93.
    table.getHeader().addColumn ("X", 1, 93, 93, 93, flags);
    table.getHeader().addColumn ("Y", 2, 93, 93, 93, flags);
    table.getHeader().addColumn ("Z", 3, 93, 93, 93, flags);
    addAndMakeVisible (table);

    clearButton.setButtonText (tr ("DlgWarp/Clear"));
    fileButton.setButtonText (tr ("DlgWarp/From File"));
    pointsButton.setButtonText (tr ("DlgWarp/From Points"));
    for (auto* b : { &enableButton, &clearButton, &fileButton, &pointsButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    updateEnableText();
    refresh();
    setSize (370, 398);
}

// The table is a member and is destroyed after this body, so it is detached first and cannot call
// back into a dialog that is going away.
Comp_Warp::~Comp_Warp() { table.setModel (nullptr); }

void Comp_Warp::updateEnableText()
{
    enableButton.setButtonText (target.GetModalState().warpEnabled ? tr ("DlgWarp/Disable") : tr ("DlgWarp/Enable"));
}

// Must follow every change to the list, because the table reads its rows from there. The repaint
// covers a new list with the same number of rows.
void Comp_Warp::refresh()
{
    countLabel.setText (tr ("DlgWarp/Count") + ": " + juce::String (target.GetModalState().warpPoints.GetCount()),
                        juce::dontSendNotification);
    table.updateContent();
    table.repaint();
}

void Comp_Warp::ValueChangedDouble (MyBaseComp* sender, double value)
{
    if (sender == &resolution)
        MySettings.warpResolution = value;
}

// All or nothing: the old list is cleared only after the new points pass the check. An empty
// vector passes and leaves the list empty.
bool Comp_Warp::ReplacePoints (const std::vector<POSITION>& points)
{
    const auto why = CheckPoints (points);
    if (why.isNotEmpty())
    {
        target.ShowRefusal (GetTitle(), why);
        return false;
    }
    auto& list = target.GetModalState().warpPoints;
    list.Clear();
    for (const auto& p : points)
        list.Add (p);
    refresh();
    return true;
}

bool Comp_Warp::LoadFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    // Remembered before the content is read, so the next file choice starts here even when these
    // points are refused.
    lastChosenFile = file;
    juce::StringArray lines;
    file.readLines (lines);
    return ReplacePoints (ReadWarpPointLines (lines, inches()));
}

void Comp_Warp::TakeMachinePoints()
{
    std::vector<POSITION> points;
    // Without a machine list the vector stays empty, and ReplacePoints then empties the warp list
    // too. Points with an undefined X, Y or Z are left out.
    if (auto* list = target.GetMachinePoints())
        for (int i = 0; i < list->GetCount(); ++i)
        {
            const POSITION p = list->GetPosition (i);
            if (definedXYZ (p))
                points.push_back (POSITION::InchToMm (p, inches()));
        }
    ReplacePoints (points);
}

void Comp_Warp::OnOtherButton (juce::Button* button)
{
    if (button == &enableButton)
    {
        auto& enabled = target.GetModalState().warpEnabled;
        enabled = ! enabled;
        updateEnableText();
    }
    else if (button == &clearButton)
    {
        target.GetModalState().warpPoints.Clear();
        refresh();
    }
    else if (button == &fileButton)
    {
        // A default File means that nothing has been chosen in this run yet, so the profile folder
        // is the start.
        const juce::File start = lastChosenFile == juce::File() ? target.profileFolder : lastChosenFile;
        const auto path = target.ChoosePointFile (false, start);
        // A cancelled choice gives an empty path. Like a failed load, it leaves the points alone
        // and needs no redraw.
        if (path.isEmpty() || ! LoadFile (juce::File (path)))
            return;
    }
    else if (button == &pointsButton)
    {
        TakeMachinePoints();
    }
    else
    {
        return;
    }
    target.RedrawIfAuto();
}

int Comp_Warp::getNumRows() { return target.GetModalState().warpPoints.GetCount(); }

// A selected row is filled with the text colour, and paintCell then draws in the background colour
// so the numbers stay readable.
void Comp_Warp::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    const auto back = table.findColour (juce::ListBox::backgroundColourId);
    if (selected)
        g.fillAll (table.findColour (juce::ListBox::textColourId));
    else if (row % 2 == 1)
        g.fillAll (back.contrasting (0.05f));
}

void Comp_Warp::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    // The list holds millimetres; the conversion is for display only and does not touch the stored
    // point.
    const POSITION p = POSITION::MmToInch (target.GetModalState().warpPoints.GetPoint (row), inches());
    // Column 1 is axis 0; the limit keeps the index within X to Z for any other id.
    const int axis = juce::jlimit (0, 2, column - 1);
    g.setColour (table.findColour (selected ? juce::ListBox::backgroundColourId : juce::ListBox::textColourId));
    g.setFont (Corvantix::CreateUIFont (15.0f));
    g.drawText (juce::String (Corvantix::FormatDouble (p[axis], 4, false)), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);
}

void Comp_Warp::ResizedContent (juce::Rectangle<int>& area)
{
    auto r = area.reduced (10, 0).withTrimmedTop (11);
    resolutionLabel.setBounds (r.getX(), r.getY(), 150, 22);
    const int sliderY = r.getY() + 22;
    resolution.setBounds (r.getX(), sliderY, 150, 22);
    countLabel.setBounds (r.getRight() - 150, sliderY + 22 - 24, 170, 32);
    const int tableY = sliderY + 22 + 20;
    // The 35 kept free below the table is the gap of 11 plus the button height of 24, so in a low
    // dialog the table shrinks before the buttons are pushed out.
    table.setBounds (r.getX(), tableY, r.getWidth(), juce::jmin (205, r.getBottom() - tableY - 35));
    const int buttonY = table.getBottom() + 11;
    enableButton.setBounds (r.getX(), buttonY, 70, 24);
    clearButton.setBounds (r.getX() + 80, buttonY, 90, 24);
    fileButton.setBounds (r.getX() + 180, buttonY, 70, 24);
    pointsButton.setBounds (r.getX() + 260, buttonY, 80, 24);
}
