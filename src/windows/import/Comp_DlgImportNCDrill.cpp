/*
 * Sets up the drill import dialog from a record that has first been matched to the drill file, and
 * writes later changes back field by field. Sliders go through one table of widget and field
 * pairs, while toggles are told apart in ToggleChanged. Format and zero choices are spread over
 * several groups, so chooseFormat and chooseZeros store the choice and then clear the buttons that
 * no longer apply. Those cleared buttons must not alter the record, which is why ToggleChanged
 * acts on them just when they are turned on.
 */
#include "windows/import/Comp_DlgImportNCDrill.h"

#include "windows/import/ImportDialogWidgets.h"

#include "import/drill/NCDrill2GCode.h"
#include "shell/look/Fonts.h"

#include <algorithm>

namespace
{
constexpr int rowHeight = 22;
constexpr int boxWidth = 140;
constexpr int gap = 11;
constexpr int groupGap = 16;
// Horizontal positions are offsets from the left edge of the content area. The separator covers
// 250 to 258 and the right column 265 to 500.
constexpr int rightX = 265, rightWidth = 235, separatorX = 250, separatorWidth = 8;
const float headingFontHeight = 16.0f;

bool on (int32_t state) { return state == 1; }
}

Comp_DlgImportNCDrill::Comp_DlgImportNCDrill (ImportNCDrillData* record)
    : Comp_WithButtons (false, false), data (*record)
{
    setName ("ImportNCDrill");
    // What the file itself says replaces the reading options; a file that
    // cannot be read leaves them as they came.
    NCDrill2GCode::DetectFormat (data);
    // Runs after the detection and before build, because build reads the record once to set the
    // widgets; a later correction would not show.
    data.Adjust();
    build();
    setSize (515, 405);
}

Comp_DlgImportNCDrill::~Comp_DlgImportNCDrill() = default;

void Comp_DlgImportNCDrill::addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool state,
                                       int width)
{
    ImportDialogWidgets::AddToggle (*this, *this, group, caption, text, state, width);
}

void Comp_DlgImportNCDrill::addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval,
                                       double step, double drag, double defaultValue, double value)
{
    ImportDialogWidgets::AddSlider (*this, *this, slider, caption, min, max, interval, step, drag, defaultValue, boxWidth, value);
}

void Comp_DlgImportNCDrill::addHeading (MyLabel& label, const juce::String& text)
{
    ImportDialogWidgets::AddHeading (*this, label, text, headingFontHeight);
}

// Adds three formats with the same integer digits and rising decimals: 2 and 3 give 2:3, 2:4 and
// 2:5. The button matching both record fields is on, so a record of 2:4 turns on the second one
// here and none in the other group.
void Comp_DlgImportNCDrill::addFormatGroup (MyRadioButton& group, int integerDigits, int firstDecimals)
{
    for (int i = 0; i < 3; ++i)
    {
        const int decimals = firstDecimals + i;
        group.AddButton (juce::String (integerDigits) + ":" + juce::String (decimals),
                         data.FormatInteger == integerDigits && data.FormatDecimal == decimals, true, 70);
    }
    group.SetListener (this);
    addAndMakeVisible (group);
}

void Comp_DlgImportNCDrill::build()
{
    title.setText ("NCDrill", juce::dontSendNotification);
    title.setFont (Corvantix::CreateUIFontBold (20.0f));
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    addAndMakeVisible (topSeparator);
    addAndMakeVisible (columnSeparator);

    // Millimetres in both unit systems, with fixed ranges.
    addSlider (feedSpeed, "Feed Speed:", 0, 1000000, 0.1, 100, 2000, 1500, data.FeedSpeed);
    addSlider (plungeSpeed, "Plunge Speed:", 0, 1000000, 0.1, 10, 1000, 100, data.PlungeSpeed);
    addSlider (safeHeight, "Safe Height:", -1000000, 1000000, 0.001, 0.1, 10, 5, data.SafeHeight);
    addSlider (startHeight, "Start Height:", -1000000, 1000000, 0.001, 0.1, 10, 0, data.StartHeight);
    addSlider (cutHeight, "Cut Height:", -1000000, 1000000, 0.001, 0.1, 10, -3, data.CutHeight);
    addToggle (toolChange, "Tool Change:", {}, data.UseToolChange, 100);
    addToggle (toolChangeOffset, "Offset:", {}, data.UseToolChangeOffset, 100);
    addToggle (mirror, "Mirror:", {}, data.Mirror, 200);
    addSlider (sizeX, "Size X:", 0, 100000, 0.01, 1, 200, 0, data.SizeX);
    addSlider (sizeY, "Size Y:", 0, 100000, 0.01, 1, 200, 0, data.SizeY);
    // The offset can be edited just while tool change is on; ToggleChanged keeps this up to date
    // afterwards.
    toolChangeOffset.setEnabled (data.UseToolChange);

    addHeading (unitsHeading, "Units:");
    // Inches is index 0 and Millimeters index 1, which ToggleChanged relies on.
    units.AddButton ("Inches", ! data.Millimeters, true, 110);
    units.AddButton ("Millimeters", data.Millimeters, true, 110);
    units.SetListener (this);
    addAndMakeVisible (units);

    addHeading (formatHeading, "Format:");
    // The first decimals given here, 3 and 2, must match the numbers ToggleChanged adds to the
    // button index.
    addFormatGroup (format2, 2, 3);
    addFormatGroup (format4, 4, 2);

    addHeading (zerosHeading, "Leading/Trailing Zeroes:");
    addToggle (keepZeros, {}, "Keep leading and trailing zeroes", data.KeepLeadingZeros && data.KeepTrailingZeros, 250);
    // The record says what is kept and the button what is suppressed, hence the negation. With
    // leading zeroes dropped and trailing ones kept, this is the one button on.
    addToggle (suppressLeading, {}, "Suppress leading zeroes", ! data.KeepLeadingZeros, 250);
    addToggle (suppressTrailing, {}, "Suppress trailing zeroes", ! data.KeepTrailingZeros, 250);
}

//==============================================================================
void Comp_DlgImportNCDrill::ValueChangedDouble (MyBaseComp* sender, double value)
{
    struct Length
    {
        MySlider* slider;
        double* field;
    };
    // The table is rebuilt on each call because it points into this dialog and its record. A new
    // slider for a double field needs a line here, or its changes are dropped without notice.
    const Length lengths[] = {
        { &feedSpeed, &data.FeedSpeed },     { &plungeSpeed, &data.PlungeSpeed }, { &safeHeight, &data.SafeHeight },
        { &startHeight, &data.StartHeight }, { &cutHeight, &data.CutHeight },     { &sizeX, &data.SizeX },
        { &sizeY, &data.SizeY },
    };
    for (const Length& l : lengths)
        if (sender == l.slider)
        {
            *l.field = value;
            return;
        }
}

// Stores the format, then clears the other group, since a radio group keeps just its own buttons
// exclusive. Should clearing a button report back with state 0, ToggleChanged ignores it and the
// new format stays.
void Comp_DlgImportNCDrill::chooseFormat (int integerDigits, int decimals, MyRadioButton& other)
{
    data.FormatInteger = integerDigits;
    data.FormatDecimal = decimals;
    for (int i = 0; i < other.GetCount(); ++i)
        other.SetToggleState (i, false);
}

// The three choices are separate one-button groups, so nothing but this loop makes them exclusive.
// The chosen button is skipped because it is already on.
void Comp_DlgImportNCDrill::chooseZeros (bool keepLeading, bool keepTrailing, MyRadioButton& chosen)
{
    data.KeepLeadingZeros = keepLeading;
    data.KeepTrailingZeros = keepTrailing;
    for (MyRadioButton* t : { &keepZeros, &suppressLeading, &suppressTrailing })
        if (t != &chosen)
            t->SetToggleState (0, false);
}

void Comp_DlgImportNCDrill::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    const bool isOn = on (state);
    if (sender == &toolChange && index == 0)
    {
        data.UseToolChange = isOn;
        // Adjust may change the offset option once tool change is switched, so the offset button
        // is set again from the record instead of keeping its old state.
        data.Adjust();
        toolChangeOffset.SetToggleState (0, data.UseToolChangeOffset);
        toolChangeOffset.setEnabled (data.UseToolChange);
        return;
    }
    if (sender == &toolChangeOffset && index == 0)
    {
        data.UseToolChangeOffset = isOn;
        return;
    }
    if (sender == &mirror && index == 0)
    {
        data.Mirror = isOn;
        return;
    }

    // The rest act on the choice turned on; a choice turned off leaves the
    // record with the last one, even when no button then shows it.
    if (! isOn || index < 0 || index > 2)
        return;
    // The index becomes a value by the order in which build added the buttons: index 2 of the
    // first format group gives 3 + 2 = 5 decimals, so 2:5, and index 1 of the second gives 4:3.
    if (sender == &units)
        data.Millimeters = index == 1;
    else if (sender == &format2)
        chooseFormat (2, 3 + index, format4);
    else if (sender == &format4)
        chooseFormat (4, 2 + index, format2);
    else if (sender == &keepZeros)
        chooseZeros (true, true, keepZeros);
    else if (sender == &suppressLeading)
        chooseZeros (false, true, suppressLeading);
    else if (sender == &suppressTrailing)
        chooseZeros (true, false, suppressTrailing);
}

//==============================================================================
void Comp_DlgImportNCDrill::ResizedContent (juce::Rectangle<int>& area)
{
    const int cx = area.getX(), cy = area.getY();
    // Adds the area's left edge to x but takes y as it is, because the running y already starts
    // from the area's top.
    const auto place = [cx] (juce::Component& c, int x, int y, int w, int h) { c.setBounds (cx + x, y, w, h); };

    title.setBounds (cx, cy, area.getWidth(), rowHeight);
    topSeparator.setBounds (cx, cy + rowHeight + 8, area.getWidth(), 8);
    const int top = cy + rowHeight + 8 + 8;

    // Left column: widgets from x 100, their captions drawn to their left.
    const int left = 100;
    int y = top;
    place (feedSpeed, left, y, boxWidth, rowHeight);
    for (MySlider* s : { &plungeSpeed, &safeHeight, &startHeight, &cutHeight })
    {
        y += rowHeight + gap;
        place (*s, left, y, boxWidth, rowHeight);
    }
    y += rowHeight + gap;
    place (toolChange, left, y, 100, rowHeight);
    place (toolChangeOffset, left + 100, y, 100, rowHeight);
    y += rowHeight + gap;
    place (mirror, left, y, 200, rowHeight);
    y += rowHeight + gap;
    place (sizeX, left, y, boxWidth, rowHeight);
    y += rowHeight + gap;
    place (sizeY, left, y, boxWidth, rowHeight);
    const int leftEnd = y + rowHeight;

    // Right column: the reading options, each heading with its choices below.
    y = top;
    // Places a component across the right column and moves y down by its height, so the order of
    // the calls below is the order on screen.
    const auto row = [&] (juce::Component& c) {
        place (c, rightX, y, rightWidth, rowHeight);
        y += rowHeight;
    };
    row (unitsHeading);
    row (units);
    y += groupGap;
    row (formatHeading);
    row (format2);
    row (format4);
    y += groupGap;
    row (zerosHeading);
    row (keepZeros);
    row (suppressLeading);
    row (suppressTrailing);
    const int rightEnd = y;

    // The separator follows the longer column. The left one has nine rows, 8 x 33 + 22 = 286, plus
    // 11 makes 297; the right one has 230 plus 16, so 246. Less 6, the line is 291 pixels high.
    const int bottom = std::max (leftEnd + gap, rightEnd + groupGap) - 6;
    place (columnSeparator, separatorX, top, separatorWidth, std::max (0, bottom - top));
}
