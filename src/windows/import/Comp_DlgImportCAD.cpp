/*
 * Shows an ImportCADData record as a three column dialog and edits it in place. The constructor
 * lets the record adjust itself, build fills the widgets from it, and updateStates enables those
 * that apply. From then on sliders report to ValueChangedDouble and toggles to ToggleChanged,
 * which write the record, and a toggle change ends in updateStates so that dependent widgets
 * follow. Lengths and feeds are kept in millimetres and converted on the way to the widget and
 * back. The four output blocks find their fields by widget address, for filling and for editing
 * alike.
 */
#include "windows/import/Comp_DlgImportCAD.h"

#include "core/AppServices.h"
#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
using Corvantix::Translate;

constexpr int rowHeight = 22;
constexpr int boxWidth = 140;
const float sectionFontHeight = 16.0f;

// Read from the settings at each call, but the slider ranges are chosen once, in build, so an open
// dialog keeps the ranges it was built with.
bool inches() { return MySettings.units == 1; }

/** The ranges of the lengths, distances and feeds in the shown unit. */
struct Range
{
    double min, max, interval, step, drag;
};
// Lengths may be negative, as heights can lie below zero. The two sets of limits are round numbers
// for each unit, not conversions of each other: 50000 inches are 1270000 mm, more than the metric
// limit of 1000000.
Range lengthRange() { return inches() ? Range { -50000, 50000, 0.0001, 0.1, 10 } : Range { -1000000, 1000000, 0.001, 1, 100 }; }
// Same steps as the lengths, but starting at 0, because the tab distance and tab size cannot be
// negative.
Range distanceRange() { return inches() ? Range { 0, 50000, 0.0001, 0.1, 10 } : Range { 0, 1000000, 0.001, 1, 100 }; }
Range feedRange() { return inches() ? Range { 0, 50000, 0.01, 1, 50 } : Range { 0, 1000000, 0.1, 10, 500 }; }

bool on (int32_t state) { return state == 1; }
}

//==============================================================================
Comp_DlgImportCAD::MyOriginComponent::MyOriginComponent()
{
    preferredHeight = 48;
    preferredWidth = 57;
    // Pixel positions in the order top left, top right, centre, bottom left, bottom right. The
    // right hand toggles start at 32 and are 25 wide, which gives the preferred width of 57.
    static constexpr int places[5][2] = { { 0, 0 }, { 32, 0 }, { 16, 16 }, { 0, 32 }, { 32, 32 } };
    for (size_t i = 0; i < toggles.size(); ++i)
    {
        toggles[i] = std::make_unique<MyRadioButton>();
        toggles[i]->AddButton ({}, false, false, 25);
        addAndMakeVisible (*toggles[i]);
        toggles[i]->setBounds (places[i][0], places[i][1], 25, rowHeight);
    }
    AttachCaptionTo (*this);
}

Comp_DlgImportCAD::MyOriginComponent::~MyOriginComponent() = default;

//==============================================================================
Comp_DlgImportCAD::Comp_DlgImportCAD (ImportCADData* record)
    : Comp_WithButtons (false, false), data (*record)
{
    setName ("ImportCAD");
    // Adjust may change the record, so it has to run before build copies the fields into the
    // widgets.
    data.Adjust();
    build();
    updateStates();
    // Setting the size triggers the layout, so it comes after build has added and filled the
    // widgets.
    setSize (770, 595);
}

Comp_DlgImportCAD::~Comp_DlgImportCAD() = default;

void Comp_DlgImportCAD::addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool state,
                                   int width)
{
    if (caption.isNotEmpty())
        group.SetCaption (Translate (caption));
    // Makes a group of one toggle with index 0, which ToggleChanged treats as a check box. An
    // empty text is passed on as it is instead of being looked up as a translation.
    group.AddButton (text.isEmpty() ? text : Translate (text), state, false, width);
    group.SetListener (this);
    addAndMakeVisible (group);
}

void Comp_DlgImportCAD::addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval,
                                   double step, double drag, double defaultValue, int width, double value)
{
    if (caption.isNotEmpty())
        slider.SetCaption (Translate (caption));
    // The range goes in before the value, so that the value meets its final limits and not the
    // slider's initial ones. The listener is attached after both, so there is nobody to report the
    // starting value to as if it were an edit.
    slider.SetRange (min, max, interval, step, drag, defaultValue);
    slider.SetValue (value);
    slider.preferredWidth = width;
    slider.SetListener (this);
    addAndMakeVisible (slider);
}

void Comp_DlgImportCAD::addSection (MyLabel& label, const juce::String& text)
{
    label.SetText (Translate (text));
    label.setFont (Corvantix::CreateUIFont (sectionFontHeight));
    addAndMakeVisible (label);
}

void Comp_DlgImportCAD::build()
{
    // Counterpart of FromDisplayUnits in ValueChangedDouble: a field that is converted here must
    // be converted back there, or it would change its size at the first edit. Scale, loops,
    // spindle speed and delays have no length unit and skip both conversions.
    const auto shown = [] (double mm) { return ToDisplayUnits (mm); };

    title.setText (data.FormatName, juce::dontSendNotification);
    title.setFont (Corvantix::CreateTitleFont());
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    for (auto* s : { &topSeparator, &leftSeparator1, &leftSeparator2, &leftSeparator3, &heightSeparator, &tabsSeparator,
                     &feedSeparator, &knifeSeparator })
        addAndMakeVisible (*s);
    addAndMakeVisible (columnSeparator1);
    addAndMakeVisible (columnSeparator2);

    // Left column: the drawing and its shapes.
    addToggle (unitsMetric, "Units:", "Metric (mm)", data.Units == 0, 110);
    addToggle (unitsImperial, {}, "Imperial (in)", data.Units == 1, 110);
    addSlider (scale, "Scale:", 0, 10000, 0.001, 0.1, 50, 1, boxWidth, data.Scale);
    origin.SetCaption (Translate ("Origin:"));
    origin.SetCaption (Translate ("Origin"));
    for (int i = 1; i <= 5; ++i)
    {
        // Origin counts from 1 to 5, and 0 matches none of the toggles, so the chooser then starts
        // with all five off.
        origin.GetToggle (i).SetToggleState (0, data.Origin == i);
        origin.GetToggle (i).SetListener (this);
    }
    addAndMakeVisible (origin);
    addSlider (loops, "Loops:", 1, 1000, 1, 1, 100, 1, boxWidth, data.Loops);
    addToggle (interpolate, "Interpolate:", {}, data.InterpolateArcs, 110);
    addToggle (smooth, "Smooth:", {}, data.Smooth, 110);
    addToggle (sort, "Sort:", {}, data.SortShapes, 110);
    addToggle (reverse, "Reverse:", {}, data.SortReverseShapes, 110);
    addToggle (process, "Process:", {}, data.ProcessShapes, 20);
    addToggle (path, "Path:", {}, data.ShapePath, 20);
    addToggle (stroke, "Stroke:", {}, data.ShapeStroke, 20);
    addToggle (fill, "Fill:", {}, data.ShapeFill, 20);
    addToggle (shapeUnion, "Union:", {}, data.ShapeUnion, 20);
    addSlider (offset, "Offset:", -10000, 10000, 0.001, 0.1, 50, 0, 120, shown (data.ShapeOffset));
    addToggle (offsetRound, {}, {}, data.ShapeOffsetRound, 20);
    addToggle (toolChange, "Tool Change:", {}, data.UseToolChange, 100);
    addToggle (toolChangeOffset, "Offset:", {}, data.UseToolChangeOffset, 100);
    addToggle (toolChangePause, "Pause:", {}, data.UseToolChangePause, 100);

    // Middle column: mode, heights, tabs, feeds, knife.
    addSection (modeLabel, "Mode:");
    // The toggle order is the reverse of the field: 3D is index 0 but Mode 1, and 2D is index 1
    // but Mode 0. ToggleChanged does the same mapping, so the two places must change together.
    mode.AddButton ("3D", data.Mode == 1, true, 70);
    mode.AddButton ("2D", data.Mode == 0, true, 70);
    mode.SetListener (this);
    addAndMakeVisible (mode);
    // The indexes carry meaning: 1 and 2 equal the value of Plane, while 0 stands for the separate
    // UseUVW field. The toggles are added switched off, and setPlaneRow at the end of build lights
    // the right one.
    for (const char* text : { "UVW", "ZXY", "YZX" })
        plane.AddButton (text, false, false, 55);
    plane.SetListener (this);
    addAndMakeVisible (plane);
    addSection (heightLabel, "Height:");
    addToggle (safeHeightEnable, {}, "Enable", data.SafeHeightEnabled, 200);
    const Range length = lengthRange(), distance = distanceRange(), feed = feedRange();
    // The default is given in the shown unit, so it needs a value for each: 0.2 inch is 5.08 mm,
    // close to the metric 5. The feeds below do the same, with 60 inches being 1524 mm beside
    // 1500.
    addSlider (safeHeight, {}, length.min, length.max, length.interval, length.step, length.drag, inches() ? 0.2 : 5.0, boxWidth,
               shown (data.SafeHeight));
    addSlider (startHeight, "Start Height:", length.min, length.max, length.interval, length.step, length.drag, 0, boxWidth,
               shown (data.StartHeight));
    addSlider (stepDown, "Step Down:", length.min, length.max, length.interval, length.step, length.drag, 0, boxWidth,
               shown (data.StepDown));
    addSlider (cutHeight, "Cut Height:", length.min, length.max, length.interval, length.step, length.drag, 0, boxWidth,
               shown (data.CutHeight));
    addSection (tabsLabel, "Tabs:");
    addToggle (tabEnable, {}, "Enable", data.TabEnabled, 200);
    addSlider (tabDistance, "Distance:", distance.min, distance.max, distance.interval, distance.step, distance.drag, 0,
               boxWidth, shown (data.TabDistance));
    addSlider (tabSize, "Size:", distance.min, distance.max, distance.interval, distance.step, distance.drag, 0, boxWidth,
               shown (data.TabSize));
    addSlider (feedSpeed, "Feed Speed:", feed.min, feed.max, feed.interval, feed.step, feed.drag, inches() ? 60.0 : 1500.0,
               boxWidth, shown (data.FeedSpeed));
    addSlider (plungeSpeed, "Plunge Speed:", feed.min, feed.max, feed.interval, feed.step, feed.drag, inches() ? 4.0 : 100.0,
               boxWidth, shown (data.PlungeSpeed));
    addToggle (knifeEnable, "Tangent Knife:", "Enable", data.TangKnifeEnabled, 200);

    // Right column: the outputs and the four groups of every plunge and retract.
    addSection (outputsLabel, "Outputs:");
    addToggle (spindle, {}, "Spindle", data.UseSpindle, 90);
    addToggle (flood, {}, "Flood", data.UseFlood, 90);
    addToggle (mist, {}, "Mist", data.UseMist, 90);
    addSlider (spindleSpeed, "Speed:", 0, 1000000, 0.1, 100, 10000, 24000, boxWidth, data.SpindleSpeed);
    // The order must match the rows of the tables in outputFlag and outputDelay, because one block
    // index selects the heading, the flags and the delay.
    const char* names[4] = { "Bottom - Off:", "Top - Off:", "Top - On:", "Bottom - On:" };
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        OutputBlock& b = blocks[i];
        addAndMakeVisible (b.separator);
        addSection (b.label, names[i]);
        // The lookups can be dereferenced without a test here, since each widget passed belongs to
        // a block and is therefore found.
        addToggle (b.spindle, {}, "Spindle", *outputFlag (&b.spindle), 90);
        addToggle (b.flood, {}, "Flood", *outputFlag (&b.flood), 90);
        addToggle (b.mist, {}, "Mist", *outputFlag (&b.mist), 90);
        addSlider (b.delay, "Delay:", 0, 180, 0.1, 0.1, 10, 0, 90, *outputDelay (&b.delay));
        addToggle (b.pause, {}, "Pause", *outputFlag (&b.pause), 90);
    }
    // Needs the three plane toggles to exist, as it sets them by index.
    setPlaneRow();
}

bool* Comp_DlgImportCAD::outputFlag (MyBaseComp* sender)
{
    // Rows are the blocks in the order of their headings, columns are spindle, flood, mist and
    // pause, the same order as the widgets array below. The mist toggle of blocks[2] is found at i
    // = 2 and k = 2 and gives TopOnMist.
    bool* fields[4][4] = {
        { &data.BottomOffSpindle, &data.BottomOffFlood, &data.BottomOffMist, &data.BottomOffPause },
        { &data.TopOffSpindle, &data.TopOffFlood, &data.TopOffMist, &data.TopOffPause },
        { &data.TopOnSpindle, &data.TopOnFlood, &data.TopOnMist, &data.TopOnPause },
        { &data.BottomOnSpindle, &data.BottomOnFlood, &data.BottomOnMist, &data.BottomOnPause },
    };
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        OutputBlock& b = blocks[i];
        MyBaseComp* widgets[4] = { &b.spindle, &b.flood, &b.mist, &b.pause };
        for (int k = 0; k < 4; ++k)
            if (widgets[k] == sender)
                return fields[i][k];
    }
    // Null tells ToggleChanged that the sender is in no output block, and it goes on to the origin
    // toggles.
    return nullptr;
}

double* Comp_DlgImportCAD::outputDelay (MyBaseComp* sender)
{
    // One delay for each block, in the same block order as the flags: the delay slider of
    // blocks[1] gives TopOffDelay. Another sender gets null, which lets ValueChangedDouble carry
    // on with its remaining comparisons.
    double* fields[4] = { &data.BottomOffDelay, &data.TopOffDelay, &data.TopOnDelay, &data.BottomOnDelay };
    for (size_t i = 0; i < blocks.size(); ++i)
        if (&blocks[i].delay == sender)
            return fields[i];
    return nullptr;
}

//==============================================================================
void Comp_DlgImportCAD::setPlaneRow()
{
    // At most one toggle lights up. Plane 0 without UseUVW lights none, and that is how the plain
    // XY plane is shown; Plane 2 without UseUVW lights only the third.
    plane.SetToggleState (0, data.Plane == 0 && data.UseUVW);
    plane.SetToggleState (1, data.Plane == 1 && ! data.UseUVW);
    plane.SetToggleState (2, data.Plane == 2 && ! data.UseUVW);
}

void Comp_DlgImportCAD::updateStates()
{
    // Touches nothing but the enabled state, so it can run after any change. A value that must be
    // cleared when its widget becomes unavailable is cleared in ToggleChanged.
    const bool twoD = data.Mode == 0;
    reverse.setEnabled (data.SortShapes);
    // The casts give the list one element type; without them the mixed widget types could not form
    // a list to loop over.
    for (juce::Component* c : { (juce::Component*) &path, (juce::Component*) &stroke, (juce::Component*) &fill,
                                (juce::Component*) &shapeUnion, (juce::Component*) &offset, (juce::Component*) &offsetRound })
        c->setEnabled (data.ProcessShapes);
    toolChangeOffset.setEnabled (data.UseToolChange);
    plane.setEnabled (! twoD);
    // Safe height is offered for the plain XY plane only. Its slider also needs the enable toggle,
    // so with SafeHeightEnabled true and Plane 1 both are disabled.
    const bool xyPlane = data.Plane == 0 && ! data.UseUVW;
    safeHeightEnable.setEnabled (xyPlane);
    safeHeight.setEnabled (data.SafeHeightEnabled && xyPlane);
    for (juce::Component* c : { (juce::Component*) &startHeight, (juce::Component*) &stepDown, (juce::Component*) &cutHeight,
                                (juce::Component*) &tabEnable, (juce::Component*) &knifeEnable })
        c->setEnabled (twoD);
    // Two conditions, because tabs exist only in 2D and the sliders matter only once tabs are
    // switched on.
    tabDistance.setEnabled (twoD && data.TabEnabled);
    tabSize.setEnabled (twoD && data.TabEnabled);
}

void Comp_DlgImportCAD::ValueChangedDouble (MyBaseComp* sender, double value)
{
    // The sender's address selects the field. The cast for the loops drops no fraction for whole
    // values, which the slider's interval of 1 asks for. The delay test sits inside the chain
    // because outputDelay answers null for other sliders. No slider decides whether another widget
    // is enabled, so updateStates is not needed here.
    if (sender == &scale)
        data.Scale = value;
    else if (sender == &loops)
        data.Loops = (int) value;
    else if (sender == &spindleSpeed)
        data.SpindleSpeed = value;
    else if (double* delay = outputDelay (sender))
        *delay = value;
    else if (sender == &offset)
        data.ShapeOffset = FromDisplayUnits (value);
    else if (sender == &safeHeight)
        data.SafeHeight = FromDisplayUnits (value);
    else if (sender == &startHeight)
        data.StartHeight = FromDisplayUnits (value);
    else if (sender == &stepDown)
        data.StepDown = FromDisplayUnits (value);
    else if (sender == &cutHeight)
        data.CutHeight = FromDisplayUnits (value);
    else if (sender == &tabDistance)
        data.TabDistance = FromDisplayUnits (value);
    else if (sender == &tabSize)
        data.TabSize = FromDisplayUnits (value);
    else if (sender == &feedSpeed)
        data.FeedSpeed = FromDisplayUnits (value);
    else if (sender == &plungeSpeed)
        data.PlungeSpeed = FromDisplayUnits (value);
}

void Comp_DlgImportCAD::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    const bool isOn = on (state);
    // Groups of one toggle act as check boxes: only their first toggle counts.
    const bool single = index == 0;

    if (sender == &unitsMetric && single)
    {
        // Switching one unit off selects the other, so there is always a unit: turning metric off
        // stores 1 and lights imperial.
        data.Units = isOn ? 0 : 1;
        unitsImperial.SetToggleState (0, data.Units == 1);
    }
    else if (sender == &unitsImperial && single)
    {
        data.Units = isOn ? 1 : 0;
        unitsMetric.SetToggleState (0, data.Units == 0);
    }
    else if (sender == &sort && single)
    {
        data.SortShapes = isOn;
        // Reverse applies only to sorted shapes and is disabled without sorting, so it is cleared
        // too. Switching sorting on again does not bring the earlier choice back.
        if (! isOn)
            data.SortReverseShapes = false;
        reverse.SetToggleState (0, data.SortReverseShapes);
    }
    else if (sender == &process && single)
        data.ProcessShapes = isOn;
    else if (sender == &toolChange && single)
    {
        data.UseToolChange = isOn;
        // The offset depends on the tool change and is dropped with it. The pause toggle is
        // independent and keeps its state.
        if (! isOn)
            data.UseToolChangeOffset = false;
        toolChangeOffset.SetToggleState (0, data.UseToolChangeOffset);
    }
    else if (sender == &mode)
    {
        if (! isOn)
            return;   // the radio group also reports the toggle it switched off
        // Only the toggle that went on gets here, so its index alone decides the mode: 0 is 3D and
        // stores 1, 1 is 2D and stores 0.
        data.Mode = index == 0 ? 1 : 0;
        if (data.Mode == 1)
        {
            // Tabs and the tangent knife belong to 2D, and updateStates disables their toggles in
            // 3D. Left on, they would stay in the record with no way for the operator to switch
            // them off.
            data.TabEnabled = false;
            data.TangKnifeEnabled = false;
            tabEnable.SetToggleState (0, false);
            knifeEnable.SetToggleState (0, false);
        }
        else
        {
            // 2D works in the plain XY plane, so a plane picked in 3D is given up and the row goes
            // dark.
            data.UseUVW = false;
            data.Plane = 0;
        }
        setPlaneRow();
    }
    else if (sender == &plane)
    {
        if (index == 0)
        {
            // UVW keeps its own field beside Plane, so choosing it resets Plane to 0 and the two
            // cannot both name a plane.
            data.UseUVW = isOn;
            if (isOn)
                data.Plane = 0;
        }
        else
        {
            // The index is stored as the plane itself. Clicking the lit toggle off returns to 0,
            // the XY plane: ZXY on stores 1, ZXY off stores 0.
            data.Plane = isOn ? index : 0;
            data.UseUVW = false;
        }
        // Outside 3D the result is forced back to XY, whatever the toggle reported, which keeps
        // the rule that 2D has no other plane.
        if (data.Mode != 1)
        {
            data.UseUVW = false;
            data.Plane = 0;
        }
        // The plane toggles do not switch each other off, so the whole row is set again from the
        // record. With YZX lit, a click on ZXY stores Plane 1, and this call puts YZX out.
        setPlaneRow();
        if (! (data.Plane == 0 && ! data.UseUVW))
        {
            // Safe height cannot be combined with another plane. It is cleared before updateStates
            // disables its toggle, because a disabled toggle left on could not be undone while
            // that plane is chosen.
            data.SafeHeightEnabled = false;
            safeHeightEnable.SetToggleState (0, false);
        }
    }
    else if (sender == &safeHeightEnable && single)
        data.SafeHeightEnabled = isOn;
    else if (sender == &tabEnable && single)
        data.TabEnabled = isOn;
    else if (sender == &knifeEnable && single)
        data.TangKnifeEnabled = isOn;
    else if (single && sender == &interpolate)
        data.InterpolateArcs = isOn;
    else if (single && sender == &smooth)
        data.Smooth = isOn;
    else if (single && sender == &reverse)
        data.SortReverseShapes = isOn;
    else if (single && sender == &path)
        data.ShapePath = isOn;
    else if (single && sender == &stroke)
        data.ShapeStroke = isOn;
    else if (single && sender == &fill)
        data.ShapeFill = isOn;
    else if (single && sender == &shapeUnion)
        data.ShapeUnion = isOn;
    else if (single && sender == &offsetRound)
        data.ShapeOffsetRound = isOn;
    else if (single && sender == &toolChangeOffset)
        data.UseToolChangeOffset = isOn;
    else if (single && sender == &toolChangePause)
        data.UseToolChangePause = isOn;
    else if (single && sender == &spindle)
        data.UseSpindle = isOn;
    else if (single && sender == &flood)
        data.UseFlood = isOn;
    else if (single && sender == &mist)
        data.UseMist = isOn;
    else if (bool* flag = single ? outputFlag (sender) : nullptr)
        *flag = isOn;
    else
    {
        // The origin chooser: one of five, or none.
        for (int i = 1; i <= 5; ++i)
        {
            // A sender that matches none of the five leaves the record unchanged. Otherwise the
            // matching toggle sets the origin and the other four are put out: toggle 3 going on
            // stores 3, and going off stores 0 for none.
            if (sender != &origin.GetToggle (i))
                continue;
            data.Origin = isOn ? i : 0;
            for (int k = 1; k <= 5; ++k)
                if (k != i)
                    origin.GetToggle (k).SetToggleState (0, false);
        }
    }
    // Runs for each report except the mode toggle that was switched off, which returns early; the
    // report of the toggle switched on brings the states up to date.
    updateStates();
}

//==============================================================================
void Comp_DlgImportCAD::ResizedContent (juce::Rectangle<int>& area)
{
    const int cx = area.getX(), cy = area.getY();
    // Only x is made relative to the area here. The y values already include the area's top,
    // because each column starts from top.
    const auto place = [cx] (juce::Component& c, int x, int y, int w, int h) { c.setBounds (cx + x, y, w, h); };
    const auto width = [] (const MyBaseComp& w, int fallback) { return w.preferredWidth > 0 ? w.preferredWidth : fallback; };
    // A toggle group is as wide as its toggles.
    const auto placeGroup = [cx] (MyRadioButton& g, int x, int y) { g.setBounds (cx + x, y, std::max (24, (int) g.preferredWidth), rowHeight); };

    title.setBounds (cx, cy, area.getWidth(), rowHeight);
    topSeparator.setBounds (cx, cy + rowHeight + 8, area.getWidth(), 8);
    // The three columns share this start, 38 pixels below the area's top: the title row of 22 and
    // two steps of 8.
    const int top = cy + rowHeight + 8 + 8;

    // Left column: widgets from x 100, their captions to their left.
    int y = top;
    // Each widget's caption is drawn to its left, so the 100 pixels before it must stay free for
    // the text.
    const int left = 100;
    place (unitsMetric, left, y, 110, rowHeight);
    y += rowHeight + 5;
    place (unitsImperial, left, y, 110, rowHeight);
    y += rowHeight + 8;
    place (scale, left, y, width (scale, boxWidth), rowHeight);
    y += rowHeight + 8;
    place (origin, left, y, 57, origin.preferredHeight);
    y += origin.preferredHeight + 11;
    place (loops, left, y, width (loops, boxWidth), rowHeight);
    y += rowHeight + 11;
    place (leftSeparator1, 15, y, 220, 8);
    y += 8 + 11;
    placeGroup (interpolate, left, y);
    placeGroup (smooth, left + 100, y);
    y += rowHeight;
    placeGroup (sort, left, y);
    placeGroup (reverse, left + 100, y);
    y += rowHeight + 5;
    place (leftSeparator2, 15, y, 220, 8);
    y += 8 + 5;
    placeGroup (process, left, y);
    y += rowHeight + 5;
    // Three check boxes share the row at x 50, 125 and 200. The 75 pixels between them leave room
    // for the captions of the second and third.
    place (path, left - 50, y, 24, rowHeight);
    place (stroke, left + 25, y, 24, rowHeight);
    place (fill, left + 100, y, 24, rowHeight);
    y += rowHeight + 5;
    place (shapeUnion, left, y, 24, rowHeight);
    y += rowHeight + 5;
    place (offset, left, y, 120, rowHeight);
    place (offsetRound, left + 117 + 8, y, 24, rowHeight);
    y += rowHeight + 5;
    place (leftSeparator3, 15, y, 220, 8);
    y += 8 + 11;
    placeGroup (toolChange, left, y);
    placeGroup (toolChangeOffset, left + 100, y);
    y += rowHeight + 5;
    placeGroup (toolChangePause, left, y);
    // Remembers where the left column ends. The other columns raise it if they reach lower, and
    // the column separators take their length from it.
    int bottom = y + rowHeight;

    // Middle column.
    y = top;
    place (modeLabel, 265, y, 85, rowHeight);
    place (mode, 350, y, 150, rowHeight);
    y += rowHeight + 11;
    place (plane, 310, y, 190, rowHeight);
    y += rowHeight + 11;
    place (heightSeparator, 265, y, 220, 8);
    y += 8;
    place (heightLabel, 265, y, 235, rowHeight);
    y += rowHeight + 5;
    place (safeHeightEnable, 350, y, 150, rowHeight);
    y += rowHeight + 8;
    // The loop order is the order on screen. Each slider takes 33 pixels, its row of 22 and a gap
    // of 11, so the four use 132.
    for (MySlider* s : { &safeHeight, &startHeight, &stepDown, &cutHeight })
    {
        place (*s, 350, y, boxWidth, rowHeight);
        y += rowHeight + 11;
    }
    place (tabsSeparator, 265, y, 220, 8);
    y += 8;
    place (tabsLabel, 265, y, 85, rowHeight);
    place (tabEnable, 350, y, 150, rowHeight);
    y += rowHeight + 8;
    place (tabDistance, 350, y, boxWidth, rowHeight);
    y += rowHeight + 11;
    place (tabSize, 350, y, boxWidth, rowHeight);
    y += rowHeight + 11;
    place (feedSeparator, 265, y, 220, 8);
    y += 8 + 5;
    place (feedSpeed, 350, y, boxWidth, rowHeight);
    y += rowHeight + 11;
    place (plungeSpeed, 350, y, boxWidth, rowHeight);
    y += rowHeight + 11;
    place (knifeSeparator, 265, y, 220, 8);
    y += 8;
    place (knifeEnable, 350, y, 150, rowHeight);
    // The knife row is the last of the middle column, 476 pixels below top at the default sizes,
    // against 436 for the left column.
    bottom = std::max (bottom, y + rowHeight);

    // Right column.
    y = top;
    place (outputsLabel, 515, y, 235, rowHeight);
    y += rowHeight + 3;
    place (spindle, 520, y, 230, rowHeight);
    place (flood, 600, y, 150, rowHeight);
    place (mist, 680, y, 70, rowHeight);
    y += rowHeight + 6;
    place (spindleSpeed, 570, y, boxWidth, rowHeight);
    y += rowHeight + 12;
    // The blocks are stacked at equal distance, as each one moves y on by 98: 36 down to the
    // toggle row, 28 to the delay row, then 22 for that row and a gap of 12.
    for (OutputBlock& b : blocks)
    {
        place (b.separator, 515, y, 220, 8);
        place (b.label, 515, y + 11, 235, rowHeight);
        const int row = y + 11 + rowHeight + 3;
        place (b.spindle, 520, row, 80, rowHeight);
        place (b.flood, 600, row, 80, rowHeight);
        place (b.mist, 680, row, 70, rowHeight);
        const int delayRow = row + rowHeight + 6;
        place (b.delay, 570, delayRow, 90, rowHeight);
        place (b.pause, 680, delayRow + 1, 70, 27);
        y = delayRow + rowHeight + 12;
    }
    // The loop leaves y one gap of 12 below the last block, and that gap is not part of the
    // column.
    bottom = std::max (bottom, y - 12);

    // Both separators stop 6 pixels above the end of the longest column: an end 476 below top
    // gives a height of 470. The lower limit of 0 rules out a negative height.
    columnSeparator1.setBounds (cx + 250, top, 8, std::max (0, bottom - 6 - top));
    columnSeparator2.setBounds (cx + 500, top, 8, std::max (0, bottom - 6 - top));
}
