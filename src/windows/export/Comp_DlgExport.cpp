/*
 * Builds the CSV and DXF option dialogs and writes each change straight into the caller's record.
 * Both follow one pattern: the constructor fills the widgets from the record and attaches the
 * dialog as their listener, and the listener methods tell the widgets apart by address. The layout
 * helpers stack the rows by passing the next free y along. In the CSV dialog a change of the axis
 * names also refreshes the two skip toggles that depend on them.
 */
#include "windows/export/Comp_DlgExport.h"

#include "core/AppServices.h"
#include "shell/look/Fonts.h"

using Corvantix::Translate;

namespace
{
constexpr int titleHeight = 22;
constexpr int captionWidth = 150;
constexpr int toggleWidth = 100;
constexpr int comboWidth = 100;
constexpr int gap = 11;

void setUpTitle (juce::Label& title, const juce::String& text)
{
    title.setText (Translate (text), juce::dontSendNotification);
    title.setFont (Corvantix::CreateTitleFont());
    title.setJustificationType (juce::Justification::centredLeft);
}

void addToggle (juce::Component& owner, MyRadioButton& group, MyBaseComp::Listener* listener, const juce::String& caption,
                bool state)
{
    group.SetCaption (Translate (caption));
    // Each group holds a single button, so its reports carry index 0, the only index the
    // ToggleChanged methods accept.
    group.AddButton ({}, state, false, toggleWidth);
    group.SetListener (listener);
    owner.addAndMakeVisible (group);
}

/** Title and separator at the top of the area; answers the y where the rows begin. */
int layoutTop (juce::Label& title, MySeparatorH& separator, const juce::Rectangle<int>& area)
{
    title.setBounds (area.getX(), area.getY(), area.getWidth(), titleHeight);
    separator.setBounds (area.getX(), area.getY() + titleHeight + 8, area.getWidth(), 8);
    // The rows begin 38 pixels below the top of the area, which is 22 for the title and two steps
    // of 8: an area at y 10 gives 48.
    return area.getY() + titleHeight + 8 + 8;
}

/** One row: the widget right of the caption column, its caption to its left. */
int placeRow (MyBaseComp& widget, juce::Component& control, const juce::Rectangle<int>& area, int y, int width)
{
    // A preferred height of 0 means the widget states none, and the default height is used. The
    // answer is the bottom of the row without a gap, so callers add the gap before the next row.
    const int h = widget.preferredHeight > 0 ? widget.preferredHeight : MyBaseComp::defaultHeight;
    control.setBounds (area.getX() + captionWidth, y, width, h);
    return y + h;
}

// The state is a number, not a bool, and just the value 1 counts as on.
bool isOn (int32_t state) { return state == 1; }
}

//==============================================================================
Comp_DlgExportCSV::Comp_DlgExportCSV (ExportCSVData* record) : Comp_WithButtons (false, false), data (*record)
{
    setName ("ExportCSV");
    setUpTitle (title, "Export CSV");
    addAndMakeVisible (title);
    addAndMakeVisible (separator);

    addToggle (*this, useAxisNames, this, "Use Axis Names:", data.UseAxisNames);

    separatorBox.SetCaption (Translate ("Separator"));
    // The item ids are the character codes themselves, 9 for tab, 32 for space and 59 for
    // semicolon, so a picked id can be stored as the separator without a table.
    separatorBox.addItem (Translate ("Tab"), 9);
    separatorBox.addItem (Translate ("Space"), 32);
    separatorBox.addItem (Translate ("Semicolon"), 59);
    // Another code from the settings shows no selection and stays in force.
    separatorBox.SetSelectedId (data.Separator, juce::dontSendNotification);
    separatorBox.preferredWidth = comboWidth;
    separatorBox.SetListener (this);
    addAndMakeVisible (separatorBox);

    addToggle (*this, skipUnused, this, "Skip Unused Value:", data.SkipUnusedValue);
    addToggle (*this, skipSame, this, "Skip Same Value:", data.SkipSameValue);
    // This has to follow both addToggle calls, because it sets button 0 of each skip group.
    showSkips();
    setSize (width, height);
}

Comp_DlgExportCSV::~Comp_DlgExportCSV() = default;

void Comp_DlgExportCSV::showSkips()
{
    // Without names the skips do nothing: shown off, their fields kept.
    skipUnused.setEnabled (data.UseAxisNames);
    skipSame.setEnabled (data.UseAxisNames);
    // The shown state is field and names together: with the skip field true and the names off, the
    // toggle shows off while the field stays true. This relies on SetToggleState not reporting to
    // ToggleChanged, which would store the shown state.
    skipUnused.SetToggleState (0, data.SkipUnusedValue && data.UseAxisNames);
    skipSame.SetToggleState (0, data.SkipSameValue && data.UseAxisNames);
}

void Comp_DlgExportCSV::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    if (index != 0)
        return;
    if (sender == &useAxisNames)
    {
        data.UseAxisNames = isOn (state);
        // The field has to be updated first, since showSkips reads it.
        showSkips();
    }
    else if (sender == &skipUnused)
        data.SkipUnusedValue = isOn (state);
    else if (sender == &skipSame)
        data.SkipSameValue = isOn (state);
}

void Comp_DlgExportCSV::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    // The separator is kept in one byte, so 255 is the highest code accepted. The lower limit
    // drops 0, the id a combo box uses for no selection.
    if (sender == &separatorBox && value >= 1 && value <= 255)
        data.Separator = (uint8_t) value;
}

void Comp_DlgExportCSV::ResizedContent (juce::Rectangle<int>& area)
{
    int y = layoutTop (title, separator, area);
    y = placeRow (useAxisNames, useAxisNames, area, y, toggleWidth);
    y = placeRow (separatorBox, separatorBox, area, y + gap, comboWidth);
    y = placeRow (skipUnused, skipUnused, area, y + gap, toggleWidth);
    placeRow (skipSame, skipSame, area, y + gap, toggleWidth);
}

//==============================================================================
Comp_DlgExportDXF::Comp_DlgExportDXF (ExportDXFData* record) : Comp_WithButtons (false, false), data (*record)
{
    setName ("ExportDXF");
    setUpTitle (title, "Export DXF");
    addAndMakeVisible (title);
    addAndMakeVisible (separator);
    addToggle (*this, interpolateArcs, this, "Interpolate Arcs:", data.InterpolateArcs);
    addToggle (*this, force2D, this, "Force 2D:", data.Force2D);
    // The size is set last because it triggers the layout, which then finds the widgets already
    // added.
    setSize (width, height);
}

Comp_DlgExportDXF::~Comp_DlgExportDXF() = default;

void Comp_DlgExportDXF::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    if (index != 0)
        return;
    if (sender == &interpolateArcs)
        data.InterpolateArcs = isOn (state);
    else if (sender == &force2D)
        data.Force2D = isOn (state);
}

void Comp_DlgExportDXF::ResizedContent (juce::Rectangle<int>& area)
{
    int y = layoutTop (title, separator, area);
    y = placeRow (interpolateArcs, interpolateArcs, area, y, toggleWidth);
    placeRow (force2D, force2D, area, y + gap, toggleWidth);
}
