/*
 * Lets the operator edit the options of a Gerber import in a three-column window. The constructor
 * has the record adjusted, then fills one widget per option from it. From then on the widgets
 * report each change to the two listener methods, which find the field by comparing the sender's
 * address and write it at once. Lengths and feeds pass through a unit conversion in both
 * directions, while tool numbers, passes and spindle speed do not. Layout works from fixed
 * offsets, so a new option needs a widget in build(), an entry in a listener table and a place in
 * ResizedContent().
 */
#include "windows/import/Comp_DlgImportGerber.h"

#include "windows/import/ImportDialogWidgets.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
// Each step down in the layout is this height plus a gap, for example 22 + 5 = 27 between toggles
// and 22 + 11 = 33 between sliders, so changing it moves everything below.
constexpr int rowHeight = 22;
// Used both when a slider is set up and when it is placed, so the two widths stay equal.
constexpr int boxWidth = 140;
const float headingFontHeight = 16.0f;

// The setting is read afresh at each call, but the ranges and defaults built from it are taken
// once, while the widgets are made.
bool inches() { return MySettings.units == 1; }

/** A slider's range in the shown unit: millimetre and inch values. */
struct Range
{
    // The order matters: the range functions below fill these by position, without naming them.
    double min, max, interval, step, drag;
};
// Returns a copy, because both arguments are temporaries that are gone once the calling expression
// ends.
Range pick (const Range& mm, const Range& inch) { return inches() ? inch : mm; }
Range feedRange() { return pick ({ 0, 1000000, 0.1, 10, 500 }, { 0, 50000, 0.01, 1, 50 }); }
// Goes below zero because cutting depths are negative, such as the default -0.15 mm. The size,
// diameter, border and feed ranges start at 0.
Range heightRange() { return pick ({ -1000000, 1000000, 0.001, 1, 100 }, { -50000, 50000, 0.0001, 0.1, 10 }); }
Range sizeRange() { return pick ({ 0, 1000000, 0.01, 1, 200 }, { 0, 50000, 0.001, 0.1, 20 }); }
Range diameterRange() { return pick ({ 0, 1000000, 0.001, 0.1, 10 }, { 0, 50000, 0.0001, 0.01, 1 }); }
Range borderRange() { return pick ({ 0, 100, 0.01, 1, 50 }, { 0, 5, 0.001, 0.1, 5 }); }

// Rounds to the nearest whole number, halves away from zero: 2.9999 becomes 3, where a plain cast
// would give 2, and 2.5 also becomes 3.
int whole (double v) { return (int) std::round (v); }
// Only a state of exactly 1 counts as on; every other value is taken as off.
bool on (int32_t state) { return state == 1; }
}

// The record must not be null, as it is dereferenced before the body runs.
Comp_DlgImportGerber::Comp_DlgImportGerber (ImportGerberData* record)
    : Comp_WithButtons (false, false), data (*record)
{
    setName ("ImportGerber");
    // Has to come before build(), which copies the record's values into the widgets; adjusted
    // later, the record and the widgets could disagree.
    data.Adjust();
    build();
    // Comes last because JUCE calls resized() from within setSize() when the size changes, and by
    // then the widgets should exist. The right column ends 750 from the left edge of the content
    // (515 + 235), so a narrower window would cut it off.
    setSize (770, 600);
}

Comp_DlgImportGerber::~Comp_DlgImportGerber() = default;

void Comp_DlgImportGerber::addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool state,
                                      int width)
{
    ImportDialogWidgets::AddToggle (*this, *this, group, caption, text, state, width);
}

void Comp_DlgImportGerber::addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval,
                                      double step, double drag, double defaultValue, double value)
{
    ImportDialogWidgets::AddSlider (*this, *this, slider, caption, min, max, interval, step, drag, defaultValue, boxWidth, value);
}

void Comp_DlgImportGerber::addHeading (MyLabel& label, const juce::String& text)
{
    ImportDialogWidgets::AddHeading (*this, label, text, headingFontHeight);
}

// Fills one of the two pad groups, marks or drills. The flags must point to five values in the
// order of the names below; padFlag() and the layout rely on the same order. The current height
// comes in millimetres and is converted here, whereas the two default heights are already in their
// own units and only one of them is used.
void Comp_DlgImportGerber::addPadGroup (PadGroup& g, const juce::String& heading, const bool* flags, double cutHeightMm,
                                        bool pause, int tool, double defaultHeight, double defaultHeightInch, int defaultTool,
                                        int pauseWidth)
{
    addHeading (g.heading, heading);
    static const char* const names[5] = { "Circle", "Rectangle", "Oval", "Polygon", "Other" };
    for (size_t i = 0; i < g.shapes.size(); ++i)
        addToggle (g.shapes[i], {}, names[i], flags[i], 90);
    const Range h = heightRange();
    addSlider (g.cutHeight, "Cut Height:", h.min, h.max, h.interval, h.step, h.drag,
               inches() ? defaultHeightInch : defaultHeight, ToDisplayUnits (cutHeightMm));
    addToggle (g.pause, "Pause:", {}, pause, pauseWidth);
    addSlider (g.tool, "Tool:", 0, 10000, 1, 1, 100, defaultTool, tool);
}

void Comp_DlgImportGerber::build()
{
    // Converts a stored length or feed for display; ValueChangedDouble() does the reverse when a
    // slider moves.
    const auto shown = [] (double mm) { return ToDisplayUnits (mm); };

    title.setText ("Gerber", juce::dontSendNotification);
    title.setFont (Corvantix::CreateUIFontBold (20.0f));
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    for (auto* s : { &topSeparator, &outputsSeparator, &useSeparator, &middleSeparator, &rightSeparator })
        addAndMakeVisible (*s);
    addAndMakeVisible (columnSeparator1);
    addAndMakeVisible (columnSeparator2);

    // Left column: feeds, heights, tool change, mirror, outputs, copper used.
    const Range feed = feedRange(), height = heightRange(), size = sizeRange();
    // The defaults are round figures in each unit and not exact conversions: 60 inches is 1524 mm,
    // while the metric default is 1500.
    addSlider (feedSpeed, "Feed Speed:", feed.min, feed.max, feed.interval, feed.step, feed.drag, inches() ? 60 : 1500,
               shown (data.FeedSpeed));
    addSlider (plungeSpeed, "Plunge Speed:", feed.min, feed.max, feed.interval, feed.step, feed.drag, inches() ? 4 : 100,
               shown (data.PlungeSpeed));
    addSlider (safeHeight, "Safe Height:", height.min, height.max, height.interval, height.step, height.drag,
               inches() ? 0.2 : 5, shown (data.SafeHeight));
    addSlider (startHeight, "Start Height:", height.min, height.max, height.interval, height.step, height.drag, 0,
               shown (data.StartHeight));
    addToggle (toolChange, "Tool Change:", {}, data.UseToolChange, 100);
    addToggle (toolChangeOffset, "Offset:", {}, data.UseToolChangeOffset, 100);
    addToggle (mirror, "Mirror:", {}, data.Mirror, 200);
    addSlider (sizeX, "Size X:", size.min, size.max, size.interval, size.step, size.drag, 0, shown (data.PCBSizeX));
    addSlider (sizeY, "Size Y:", size.min, size.max, size.interval, size.step, size.drag, 0, shown (data.PCBSizeY));
    // Only the first toggle of the block carries the caption; the rows below pass an empty one, so
    // the caption reads as a heading for them all. The "Use:" block does the same.
    addToggle (spindle, "Outputs:", "Spindle", data.UseSpindle, 200);
    // Has the same range and default in both units, since the spindle speed is not a length.
    addSlider (spindleSpeed, {}, 0, 1000000, 0.1, 100, 10000, 24000, data.SpindleSpeed);
    addToggle (flood, {}, "Flood", data.UseFlood, 200);
    addToggle (mist, {}, "Mist", data.UseMist, 200);
    addToggle (usePolygons, "Use:", "Polygons", data.UsePolygons, 200);
    addToggle (useTracks, {}, "Tracks", data.UseTracks, 200);
    addToggle (usePads, {}, "Pads", data.UsePads, 200);
    addToggle (useHoles, {}, "Holes", data.UsePadsWithHoles, 200);

    // Middle column: pad marks and the cutting path.
    const bool marks[5] = { data.MarkPadsCircle, data.MarkPadsRectangle, data.MarkPadsOval, data.MarkPadsPolygon,
                            data.MarkPadsOther };
    // The default tool numbers differ for each operation: 1 for marking, 2 for drilling, 3 for the
    // cutting path and 4 for clearing copper.
    addPadGroup (mark, "Mark Pads:", marks, data.MarkPadsCutHeight, data.MarkPadsPause, data.MarkPadsToolNumber, -0.15,
                 -0.006, 1, 90);
    addHeading (cutHeading, "Cutting Path:");
    // The order of the buttons sets the index that ToggleChanged() receives: 0 Isolation, 1
    // Centerline, 2 Outline. Reordering them here means reordering the table there.
    cutMode.AddButton ("Isolation", data.CutModeIsolation, true, 80);
    cutMode.AddButton ("Centerline", data.CutModeCenterline, true, 80);
    cutMode.AddButton ("Outline", data.CutModeOutline, true, 80);
    cutMode.SetListener (this);
    addAndMakeVisible (cutMode);
    // The slider starts at 1, so a stored count of 0 or less is shown as 1.
    addSlider (passes, "Passes:", 1, 100, 1, 1, 99, 1, std::max (1, data.CutModePasses));
    const Range diameter = diameterRange(), border = borderRange();
    addSlider (cutHeight, "Cut Height:", height.min, height.max, height.interval, height.step, height.drag,
               inches() ? -0.006 : -0.15, shown (data.CutModeCutHeight));
    addToggle (cutPause, "Pause:", {}, data.CutModePause, 120);
    addSlider (cutTool, "Tool:", 0, 10000, 1, 1, 100, 3, data.CutModeToolNumber);
    addSlider (cutDiameter, "Diameter:", diameter.min, diameter.max, diameter.interval, diameter.step, diameter.drag,
               inches() ? 0.008 : 0.2, shown (data.CutModeToolDiameter));

    // Right column: pad drills and copper clearing.
    const bool drills[5] = { data.DrillPadsCircle, data.DrillPadsRectangle, data.DrillPadsOval, data.DrillPadsPolygon,
                             data.DrillPadsOther };
    addPadGroup (drill, "Drill Pads:", drills, data.DrillPadsCutHeight, data.DrillPadsPause, data.DrillPadsToolNumber, -3,
                 -0.12, 2, 120);
    addHeading (clearHeading, "Clear Copper:");
    addToggle (clearEnable, "Enable:", {}, data.ClearCopperEnabled, 120);
    addToggle (clearOutline, "Outline:", {}, data.ClearCopperOutline, 120);
    addSlider (clearBorder, "Border:", border.min, border.max, border.interval, border.step, border.drag, 0,
               shown (data.ClearCopperBorder));
    addSlider (clearCutHeight, "Cut Height:", height.min, height.max, height.interval, height.step, height.drag,
               inches() ? -0.006 : -0.15, shown (data.ClearCopperCutHeight));
    addToggle (clearPause, "Pause:", {}, data.ClearCopperPause, 120);
    addSlider (clearTool, "Tool:", 0, 10000, 1, 1, 100, 4, data.ClearCopperToolNumber);
    addSlider (clearDiameter, "Diameter:", diameter.min, diameter.max, diameter.interval, diameter.step, diameter.drag,
               inches() ? 0.008 : 0.2, shown (data.ClearCopperToolDiameter));

    // Sets the dependent toggles for the values just loaded, because ToggleChanged() updates them
    // only when their parent toggle is changed.
    toolChangeOffset.setEnabled (data.UseToolChange);
    useHoles.setEnabled (data.UsePads);
}

// Finds the record field behind a pad shape toggle of either group, or returns null when the
// sender is not one, which lets ToggleChanged() go on to its other table.
bool* Comp_DlgImportGerber::padFlag (MyBaseComp* sender)
{
    bool* marks[5] = { &data.MarkPadsCircle, &data.MarkPadsRectangle, &data.MarkPadsOval, &data.MarkPadsPolygon,
                       &data.MarkPadsOther };
    bool* drills[5] = { &data.DrillPadsCircle, &data.DrillPadsRectangle, &data.DrillPadsOval, &data.DrillPadsPolygon,
                        &data.DrillPadsOther };
    for (size_t i = 0; i < 5; ++i)
    {
        if (sender == &mark.shapes[i])
            return marks[i];
        if (sender == &drill.shapes[i])
            return drills[i];
    }
    return nullptr;
}

//==============================================================================
void Comp_DlgImportGerber::ValueChangedDouble (MyBaseComp* sender, double value)
{
    struct Length
    {
        MySlider* slider;
        double* field;
    };
    // Every slider listed here is converted on the way back to the record: with inches shown,
    // -0.006 is stored as -0.1524 mm. A length slider left out of the table would never reach the
    // record.
    const Length lengths[] = {
        { &feedSpeed, &data.FeedSpeed },           { &plungeSpeed, &data.PlungeSpeed },
        { &safeHeight, &data.SafeHeight },         { &startHeight, &data.StartHeight },
        { &sizeX, &data.PCBSizeX },                { &sizeY, &data.PCBSizeY },
        { &mark.cutHeight, &data.MarkPadsCutHeight }, { &drill.cutHeight, &data.DrillPadsCutHeight },
        { &cutHeight, &data.CutModeCutHeight },    { &cutDiameter, &data.CutModeToolDiameter },
        { &clearBorder, &data.ClearCopperBorder }, { &clearCutHeight, &data.ClearCopperCutHeight },
        { &clearDiameter, &data.ClearCopperToolDiameter },
    };
    for (const Length& l : lengths)
        if (sender == l.slider)
        {
            *l.field = FromDisplayUnits (value);
            return;
        }

    struct Whole
    {
        MySlider* slider;
        int* field;
    };
    // These are counts and tool numbers, so they are rounded to int and skip the unit conversion.
    const Whole wholes[] = { { &mark.tool, &data.MarkPadsToolNumber }, { &drill.tool, &data.DrillPadsToolNumber },
                             { &cutTool, &data.CutModeToolNumber }, { &clearTool, &data.ClearCopperToolNumber },
                             { &passes, &data.CutModePasses } };
    for (const Whole& w : wholes)
        if (sender == w.slider)
        {
            *w.field = whole (value);
            return;
        }

    // Stored as it is, without conversion or rounding. A sender found in none of the three places
    // changes nothing.
    if (sender == &spindleSpeed)
        data.SpindleSpeed = value;
}

void Comp_DlgImportGerber::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    const bool isOn = on (state);
    if (sender == &cutMode)
    {
        // The group reports the toggle turned on and the ones it turned off.
        bool* modes[3] = { &data.CutModeIsolation, &data.CutModeCenterline, &data.CutModeOutline };
        // Each report writes only its own flag, so the reports may come in any order. Going from
        // Isolation to Outline sets flag 2 and clears flag 0. An index outside the three is
        // ignored.
        if (index >= 0 && index < 3)
            *modes[index] = isOn;
        return;
    }
    if (index != 0)
        return;   // groups of one toggle act as check boxes

    if (sender == &toolChange)
    {
        data.UseToolChange = isOn;
        // The offset depends on the tool change, so it is cleared along with it. Turning the tool
        // change on again enables the offset toggle but does not bring back the earlier choice.
        if (! isOn)
            data.UseToolChangeOffset = false;
        toolChangeOffset.SetToggleState (0, data.UseToolChangeOffset);
        toolChangeOffset.setEnabled (data.UseToolChange);
        return;
    }
    if (sender == &usePads)
    {
        data.UsePads = isOn;
        useHoles.setEnabled (isOn);
        if (! isOn)
        {
            // Holes are a refinement of pads, so the field is cleared as well as the toggle;
            // disabling the toggle alone would leave the option set in the record.
            data.UsePadsWithHoles = false;
            useHoles.SetToggleState (0, false);
        }
        return;
    }
    if (bool* flag = padFlag (sender))
    {
        *flag = isOn;
        return;
    }

    struct Flag
    {
        MyRadioButton* toggle;
        bool* field;
    };
    // Holds the toggles that map straight to one field. Tool change and pads are handled above
    // because they also alter a dependent option.
    const Flag flags[] = {
        { &toolChangeOffset, &data.UseToolChangeOffset }, { &mirror, &data.Mirror },
        { &spindle, &data.UseSpindle },                   { &flood, &data.UseFlood },
        { &mist, &data.UseMist },                         { &usePolygons, &data.UsePolygons },
        { &useTracks, &data.UseTracks },                  { &useHoles, &data.UsePadsWithHoles },
        { &mark.pause, &data.MarkPadsPause },             { &drill.pause, &data.DrillPadsPause },
        { &cutPause, &data.CutModePause },                { &clearEnable, &data.ClearCopperEnabled },
        { &clearOutline, &data.ClearCopperOutline },      { &clearPause, &data.ClearCopperPause },
    };
    for (const Flag& f : flags)
        if (sender == f.toggle)
            *f.field = isOn;
}

//==============================================================================
void Comp_DlgImportGerber::ResizedContent (juce::Rectangle<int>& area)
{
    const int cx = area.getX(), cy = area.getY();
    // Only x is relative to the content area; y is passed as an absolute position, since the
    // running y values already include the area's top.
    const auto place = [cx] (juce::Component& c, int x, int y, int w, int h) { c.setBounds (cx + x, y, w, h); };
    const auto slider = [&] (MySlider& s, int x, int y) { place (s, x, y, boxWidth, rowHeight); };

    title.setBounds (cx, cy, area.getWidth(), rowHeight);
    topSeparator.setBounds (cx, cy + rowHeight + 8, area.getWidth(), 8);
    // The first row of all three columns starts here, 38 below the top of the area: 22 for the
    // title, a gap of 8 and the separator's 8.
    const int top = cy + rowHeight + 8 + 8;

    // Left column: widgets from x 100, their captions to their left.
    const int left = 100;
    int y = top;
    slider (feedSpeed, left, y);
    for (MySlider* s : { &plungeSpeed, &safeHeight, &startHeight })
    {
        y += rowHeight + 11;
        slider (*s, left, y);
    }
    y += rowHeight + 11;
    place (toolChange, left, y, 100, rowHeight);
    place (toolChangeOffset, left + 100, y, 100, rowHeight);
    y += rowHeight + 5;
    place (mirror, left, y, 200, rowHeight);
    y += rowHeight + 11;
    slider (sizeX, left, y);
    y += rowHeight + 11;
    slider (sizeY, left, y);
    y += rowHeight + 11;
    place (outputsSeparator, 15, y, 220, 8);
    y += 8;
    place (spindle, left, y, 200, rowHeight);
    y += rowHeight + 5;
    slider (spindleSpeed, left, y);
    y += rowHeight + 11;
    place (flood, left, y, 200, rowHeight);
    y += rowHeight + 5;
    place (mist, left, y, 200, rowHeight);
    y += rowHeight + 5;
    place (useSeparator, 15, y, 220, 8);
    y += 8;
    place (usePolygons, left, y, 200, rowHeight);
    y += rowHeight + 5;
    place (useTracks, left, y, 200, rowHeight);
    y += rowHeight + 5;
    place (usePads, left, y, 75, rowHeight);
    // Shares the row with the pads toggle, which ends at 175, and fills what is left up to the
    // column separator at 250.
    place (useHoles, 175, y, 250 - 175, rowHeight);
    const int leftEnd = y + rowHeight;

    // The pad groups of the middle and right columns, from the top.
    const auto padGroup = [&] (PadGroup& g, int x0) -> int
    {
        int gy = top;
        place (g.heading, x0, gy, 235, rowHeight);
        gy += rowHeight + 5;
        // The shapes sit two to a row, with the fifth alone below. Widgets start 63 into the
        // column to leave room for captions, which gives the 328 and 578 used further down (265 +
        // 63 and 515 + 63).
        place (g.shapes[0], x0 + 63, gy, 72, rowHeight);
        place (g.shapes[1], x0 + 135, gy, 100, rowHeight);
        gy += rowHeight + 5;
        place (g.shapes[2], x0 + 63, gy, 72, rowHeight);
        place (g.shapes[3], x0 + 135, gy, 100, rowHeight);
        gy += rowHeight + 5;
        place (g.shapes[4], x0 + 63, gy, 172, rowHeight);
        gy += rowHeight + 8;
        slider (g.cutHeight, x0 + 63, gy);
        gy += rowHeight + 8;
        place (g.pause, x0 + 63, gy, 120, rowHeight);
        gy += rowHeight + 8;
        slider (g.tool, x0 + 63, gy);
        return gy + rowHeight + 22;
    };

    y = padGroup (mark, 265);
    place (middleSeparator, 265, y, 220, 8);
    y += 8;
    place (cutHeading, 265, y, 235, rowHeight);
    y += rowHeight + 6;
    // Starts 5 left of the heading so that the three buttons of 80 fit in 240 and end at 500,
    // where the second column separator stands.
    place (cutMode, 260, y, 240, rowHeight);
    y += rowHeight + 8;
    slider (passes, 328, y);
    y += rowHeight + 11;
    slider (cutHeight, 328, y);
    y += rowHeight + 8;
    place (cutPause, 328, y, 120, rowHeight);
    y += rowHeight + 8;
    slider (cutTool, 328, y);
    y += rowHeight + 11;
    slider (cutDiameter, 328, y);
    const int middleEnd = y + rowHeight;

    y = padGroup (drill, 515);
    place (rightSeparator, 515, y, 220, 8);
    y += 8;
    place (clearHeading, 515, y, 235, rowHeight);
    y += rowHeight + 6;
    place (clearEnable, 578, y, 120, rowHeight);
    y += rowHeight + 8;
    place (clearOutline, 578, y, 120, rowHeight);
    y += rowHeight + 8;
    slider (clearBorder, 578, y);
    y += rowHeight + 11;
    slider (clearCutHeight, 578, y);
    y += rowHeight + 8;
    place (clearPause, 578, y, 120, rowHeight);
    y += rowHeight + 8;
    slider (clearTool, 578, y);
    y += rowHeight + 11;
    slider (clearDiameter, 578, y);
    const int rightEnd = y + rowHeight;

    // The separators reach as far as the longest column needs. Measured from the top row, the
    // columns end at 464, 429 and 459; with their margins that is 470, 451 and 475, so the right
    // column decides and the separators are 475 - 6 = 469 high.
    const int bottom = std::max ({ leftEnd + 6, middleEnd + 22, rightEnd + 16 }) - 6;
    columnSeparator1.setBounds (cx + 250, top, 8, std::max (0, bottom - top));
    columnSeparator2.setBounds (cx + 500, top, 8, std::max (0, bottom - top));
}
