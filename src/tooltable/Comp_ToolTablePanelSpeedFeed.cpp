/*
 * Turns a work material, a cut and optional fixed values into recommended speeds and feeds for the
 * tool. UpdateFromTool enables and presets the inputs by tool type and then runs Calculate, which
 * the change handlers and the Calc button also call. Calculate saves the inputs to the settings,
 * converts them to inches for CuttingDataCalc, and writes the outcome back into the same fields it
 * reads from. It also keeps spindle speed and feeds in lastSpindle, lastFeed and lastPlunge, which
 * the Set button copies into the tool.
 */
#include "tooltable/Comp_ToolTablePanelSpeedFeed.h"

#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
constexpr double mmPerInch = 25.4, metresPerFoot = 0.3048;

/** The materials in the order the list shows them; 0 ends a group. */
const int materialOrder[] = { 0, 1, -1, 30, 33, 32, 31, -1, 12, 13, 6, 29, -1, 3, 4, -1, 24, 25, 26, 17, 18, 19, 20,
                              21, 22, 23, -1, 14, 15, 16, -1, 2, 7, 11, 9, 5, 10, 28, 27, 8 };

// A value that is infinite or not a number becomes "---" instead of being formatted.
juce::String number (double v, int decimals)
{
    if (! std::isfinite (v))
        return "---";
    return juce::String (Corvantix::FormatDouble (v, decimals, true));
}

const juce::Colour flagColour = juce::Colours::yellow;
} // namespace

Comp_ToolTablePanelSpeedFeed::Comp_ToolTablePanelSpeedFeed (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelSpeedFeed");
    const SettingsStruct& s = MySettings;
    const bool in = Inches();
    const juce::String u = LengthUnit();

    AddHeading (title, MyGlobals.Translate ("DlgToolTable/Speed & Feed"));
    title.setVisible (true);
    adjustments.SetText ("SAdj: " + number (s.fsSpindleAdj, 1) + "%    LAdj: " + number (s.fsLoadAdj, 1) + "%");
    adjustments.setFont (Corvantix::CreateUIFont (12.0f));
    addAndMakeVisible (adjustments);

    material.SetCaption (Caption ("DlgToolTable/Material"));
    material.preferredWidth = 190;
    material.addItem ("---", 1);
    // A negative entry draws a separator, and 0 is an ordinary material with ID 1000. The "---"
    // item has ID 1, so testing for 1000 or more tells whether a real material is chosen.
    for (int m : materialOrder)
    {
        if (m < 0)
            material.addSeparator();
        else
            material.addItem (GetCuttingMaterialName ((unsigned) m), 1000 + m);
    }
    material.SetListener (this);
    addAndMakeVisible (material);

    AddField (hardness, Caption ("DlgToolTable/BHN"), 0, 10000, 0.1, 0.1, 1000, 100, {});
    addAndMakeVisible (separator1);
    AddField (cutDepth, Caption ("DlgToolTable/Cut Depth"), 0, 1000, 0.0001, 0.1, 1000, 125, u);
    cutDepth.SetValue (Shown (s.fsCutDepth));
    AddField (cutWidth, Caption ("DlgToolTable/Cut Width"), 0, 1000, 0.0001, 0.1, 1000, 125, u);
    cutWidth.SetValue (Shown (s.fsCutWidth));
    AddField (profile, Caption ("DlgToolTable/Profile"), 1, 100, 0.1, 5, 100, 125, "%");
    profile.SetValue (s.fsProfile);
    for (auto* l : { &axialText, &radialText, &feedPerRevText })
    {
        l->setFont (Corvantix::CreateUIFont (12.0f));
        addAndMakeVisible (*l);
    }
    hsm.AddButton ("HSM", false, true, 60);
    hsm.SetListener (this);
    addChildComponent (hsm);
    addAndMakeVisible (separator2);

    const juce::String speedUnit = juce::String (in ? "feet" : "m") + "/min";
    // Captions stand in the order of the Fixed enum; targets in Calculate must keep the same
    // order, or a fixed value would reach the wrong quantity.
    const char* keys[fixedCount] = { "DlgToolTable/Surf. Spd.", "DlgToolTable/Surf. Spd. Adj.", "DlgToolTable/Chipload",
                                     "DlgToolTable/Chipload Adj", "DlgToolTable/Speed", "DlgToolTable/RPM" };
    for (int i = 0; i < fixedCount; ++i)
    {
        auto& row = fixed[(size_t) i];
        const bool speed = i == surface || i == surfaceAdj, chipRow = i == chip || i == chipAdj;
        const double interval = speed ? 0.01 : chipRow ? 0.00001 : i == feed ? 0.001 : 0.001;
        const double step = speed ? 10 : chipRow ? 0.001 : i == feed ? 1 : 10;
        const juce::String units = speed ? speedUnit : chipRow ? u + "/tooth" : i == feed ? u + "/min" : "rpm";
        AddField (row.field, Caption (keys[i]), 0, 100000, interval, step, 1000, 125, units, false);
        row.field.setVisible (true);
        row.fixed.AddButton ({}, false, true, 15);
        row.fixed.SetListener (this);
        addAndMakeVisible (row.fixed);
    }
    fixed[feed].field.GetCaptionLabel().setFont (Corvantix::CreateUIFontBold (15.0f));
    fixed[rpm].field.GetCaptionLabel().setFont (Corvantix::CreateUIFontBold (15.0f));
    addAndMakeVisible (separatorFeed);
    addAndMakeVisible (separator3);

    const char* captions[resultCount] = { "Removal Rate:", "Power:", "Torque:", "Deflection:", "Plunge:", "Ramp:", "Helix:" };
    for (int i = 0; i < resultCount; ++i)
    {
        auto& l = results[(size_t) i];
        l.SetCaption (captions[i]);
        l.GetCaptionLabel().setFont (Corvantix::CreateUIFont (13.0f));
        l.setFont (Corvantix::CreateUIFont (14.0f));
        l.preferredWidth = 140;
        addAndMakeVisible (l);
    }
    setButton.SetButtonText ("Set");
    calcButton.SetButtonText ("Calc");
    for (auto* b : { &setButton, &calcButton })
    {
        b->SetListener (this);
        addAndMakeVisible (*b);
    }

    // The remembered material, announced as if chosen, so that the hardness follows it.
    material.SetSelectedId (s.fsMaterial, juce::sendNotificationAsync);
    for (auto* f : { &hardness, &cutDepth, &cutWidth, &profile })
        f->setVisible (true);
}

bool Comp_ToolTablePanelSpeedFeed::isTap() const noexcept
{
    return tool->type == toolKindTapCut || tool->type == toolKindTapForm;
}

int Comp_ToolTablePanelSpeedFeed::selectedMaterial() const { return material.GetSelectedId(); }

// Mirrors the early return in Calculate, so the button is live only when a calculation can be
// attempted.
void Comp_ToolTablePanelSpeedFeed::updateCalcEnabled()
{
    calcButton.setEnabled (tool->type >= 1 && tool->type <= 30 && selectedMaterial() >= 1000);
}

void Comp_ToolTablePanelSpeedFeed::UpdateFromTool()
{
    const int32_t t = tool->type;
    const bool mill = t >= 1 && t <= 12, drill = t >= 13 && t <= 24, turn = t >= 25 && t <= 30;
    bool chipEnabled = true;
    cutWidth.SetCaption (Caption ("DlgToolTable/Cut Width"));
    bool allResults = true;
    if (mill)
    {
        cutDepth.setEnabled (true);
        cutWidth.setEnabled (true);
        profile.setEnabled (true);
    }
    else if (drill)
    {
        profile.setEnabled (true);
        allResults = false;
        if (isTap())
        {
            cutDepth.setEnabled (true);
            cutWidth.SetCaption (Caption ("DlgToolTable/Pitch"));
            cutWidth.setEnabled (true);
            // For a tap the width field carries the thread pitch, taken from the tool at each
            // refresh, and the chip rows are switched off below.
            cutWidth.SetValue (Shown (tool->pitch));
            chipEnabled = false;
        }
        else
        {
            cutDepth.setEnabled (t != toolKindGunDrill);
            if (t == toolKindGunDrill)
                cutDepth.SetValue (0);
            cutWidth.setEnabled (false);
            // A drill cuts across its full diameter, so the width is taken from the tool and
            // cannot be edited.
            cutWidth.SetValue (Shown (tool->diameter));
        }
    }
    else if (turn)
    {
        cutDepth.setEnabled (true);
        cutDepth.SetValue (0);
        cutWidth.setEnabled (false);
        cutWidth.SetValue (0);
        profile.setEnabled (true);
        allResults = false;
    }
    else
    {
        cutDepth.setEnabled (false);
        cutWidth.setEnabled (false);
        profile.setEnabled (false);
    }
    for (int i : { chip, chipAdj })
    {
        fixed[(size_t) i].field.setEnabled (chipEnabled);
        fixed[(size_t) i].fixed.setEnabled (chipEnabled);
    }
    // Relies on deflection, plunge, ramp and helix being the last entries of Result: drills and
    // turning tools hide these four and keep removal rate, power and torque.
    for (int i = deflection; i < resultCount; ++i)
        results[(size_t) i].setVisible (allResults);

    axialText.SetText ({});
    radialText.SetText ({});
    const bool hsmAllowed = (t >= 1 && t <= 5) || t == 11 || t == 12;
    hsm.setEnabled (hsmAllowed);
    if (! hsmAllowed)
        hsm.SetToggleState (0, false);
    updateCalcEnabled();
    Calculate();
}

// Sets the colour in both cases, so a field flagged by one run returns to the normal outline when
// a later run passes false.
void Comp_ToolTablePanelSpeedFeed::outline (MySlider& field, bool flagged)
{
    field.setColour (juce::Slider::textBoxOutlineColourId,
                     flagged ? flagColour : juce::Colour ((juce::uint32) MySettings.uiColorOutline));
}

// Three unit systems meet here: the fields hold the shown unit, the calculator takes inches and
// feet, and the settings and last feeds hold millimetres. A value has to be converted each time it
// passes from one to another.
void Comp_ToolTablePanelSpeedFeed::Calculate()
{
    SettingsStruct& s = MySettings;
    const bool in = Inches();
    const int id = selectedMaterial();
    // Saved before the validity test, so the inputs are remembered even when nothing can be
    // calculated.
    s.fsMaterial = id;
    s.fsCutDepth = Stored (cutDepth.GetValue());
    s.fsCutWidth = Stored (cutWidth.GetValue());
    s.fsProfile = profile.GetValue();
    // An ID below 1000 would give a negative material number, which the unsigned cast below turns
    // into a huge one: ID 1 gives -999. Types outside 1 to 30 are turned away as in
    // updateCalcEnabled.
    if (tool->type < 1 || tool->type > 30 || id < 1000)
    {
        resized();
        return;
    }

    CuttingDataCalc calc;
    calc.setTool (*tool);
    calc.setMaterial ((unsigned) (id - 1000), hardness.GetValue());
    calc.setLimits (CuttingLimits::FromSettings (s));
    const auto toCalcLength = [in] (double v) { return in ? v : v / mmPerInch; };
    calc.depth = toCalcLength (cutDepth.GetValue());
    calc.width = toCalcLength (cutWidth.GetValue());
    calc.profile = profile.GetValue();
    // A disabled box counts as off, whatever its toggle state says.
    calc.hsm = hsm.isEnabled() && hsm.GetToggleState (0) != 0;

    CuttingDataCalc::Fixable* targets[fixedCount] = { &calc.surfaceSpeed, &calc.adjSurfaceSpeed, &calc.chipLoad,
                                                      &calc.adjChipLoad, &calc.feed, &calc.spindleSpeed };
    for (int i = 0; i < fixedCount; ++i)
    {
        const auto& row = fixed[(size_t) i];
        const double v = row.field.GetValue();
        // A ticked box is ignored while its value is zero, negative or not a number; writing the
        // test as "not greater than zero" is what catches the last case. For taps the chip rows
        // never count as fixed.
        if (row.fixed.GetToggleState (0) == 0 || ! (v > 0) || (isTap() && (i == chip || i == chipAdj)))
            continue;
        const bool speed = i == surface || i == surfaceAdj;
        // With metric display, 30.48 m/min becomes 100 ft/min and 254 mm/min becomes 10 in/min.
        // Chip loads convert like lengths, and rpm passes unchanged in both systems.
        targets[i]->value = in || i == rpm ? v : speed ? v / metresPerFoot : v / mmPerInch;
        targets[i]->fixed = true;
    }

    const auto shownLength = [in] (double v) { return in ? v : v * mmPerInch; };
    const auto shownSpeed = [in] (double v) { return in ? v : v * metresPerFoot; };
    if (! calc.compute())
    {
        axialText.SetText ({});
        radialText.SetText ({});
        feedPerRevText.SetText ({});
        // With the rows at zero, a ticked box is passed over by the greater-than-zero test in the
        // next run.
        for (auto& row : fixed)
            row.field.SetValue (0);
        resized();
        return;
    }

    cutDepth.SetValue (shownLength (calc.depth));
    axialText.SetText ("Axial Engagement: " + number (calc.axialEngagement, 1) + "%");
    cutWidth.SetValue (shownLength (calc.width));
    if (isTap())
    {
        // For a tap, radialEngagement serves as threads per inch; 25.4 threads per inch are 1 per
        // mm, so the count is divided where lengths would be multiplied.
        const double threads = in ? calc.radialEngagement : calc.radialEngagement / mmPerInch;
        radialText.SetText ("Threads: " + number (threads, 4) + " /" + LengthUnit());
    }
    else
        radialText.SetText ("Radial Engagement: " + number (calc.radialEngagement, 1) + "%");

    fixed[surface].field.SetValue (shownSpeed (calc.surfaceSpeed.value));
    fixed[surfaceAdj].field.SetValue (shownSpeed (calc.adjSurfaceSpeed.value));
    outline (fixed[surfaceAdj].field, calc.flags.surfaceSpeedAdjusted);
    if (isTap())
    {
        fixed[chip].field.SetValue (0);
        fixed[chipAdj].field.SetValue (0);
    }
    else
    {
        fixed[chip].field.SetValue (shownLength (calc.chipLoad.value));
        fixed[chipAdj].field.SetValue (shownLength (calc.adjChipLoad.value));
        outline (fixed[chipAdj].field, calc.flags.chipAdjusted);
    }
    fixed[feed].field.SetValue (shownLength (calc.feed.value));
    outline (fixed[feed].field, calc.flags.feedLimited);
    // Kept in mm/min whichever unit is shown, since this is what Set stores: 10 in/min is held as
    // 254.
    lastFeed = calc.feed.value * mmPerInch;
    feedPerRevText.SetText (std::isfinite (calc.feedPerRev)
                                ? "(" + number (shownLength (calc.feedPerRev), 5) + " " + LengthUnit() + "/rev)"
                                : juce::String());
    fixed[rpm].field.SetValue (calc.spindleSpeed.value);
    outline (fixed[rpm].field, calc.flags.speedLimited);
    lastSpindle = calc.spindleSpeed.value;

    // The calculator's cubic inches, horsepower and ounce-inches are converted only for metric
    // display: 2 in^3 gives 32.7742 cm^3, and 2 HP gives 1.4914 kW.
    results[removalRate].SetText (number (in ? calc.removalRate : calc.removalRate * 16.3871, 4) + (in ? " in^3" : " cm^3"));
    results[power].SetText (number (in ? calc.power : calc.power * 0.745699872, 4) + (in ? " HP" : " kW"));
    results[torque].SetText (number (in ? calc.torque : calc.torque * 0.0070615518333333, 4) + (in ? " oz/in" : " Nm"));
    const juce::Colour text ((juce::uint32) MySettings.uiColorText);
    results[power].setColour (juce::Label::textColourId, calc.flags.powerLimited ? flagColour : text);
    results[torque].setColour (juce::Label::textColourId, calc.flags.torqueLimited ? flagColour : text);
    results[deflection].SetText (number (shownLength (calc.deflection), 6) + (in ? " in" : " mm"));
    const juce::String feedUnit = in ? " in/min" : " mm/min";
    results[plunge].SetText (number (shownLength (calc.plunge), 5) + feedUnit);
    lastPlunge = calc.plunge * mmPerInch;
    results[ramp].SetText (number (shownLength (calc.ramp), 5) + feedUnit);
    results[helix].SetText (number (shownLength (calc.helix), 5) + feedUnit);
    resized();
}

void Comp_ToolTablePanelSpeedFeed::resized()
{
    Rows rows = StartRows();
    const int x = rows.x;
    title.setBounds (x, rows.y, juce::jmax (0, rows.width), title.preferredHeight);
    adjustments.setBounds (x + 300, rows.y, 225, title.preferredHeight);
    rows.Gap (title.preferredHeight + 11);
    material.setBounds (x + 80, rows.y, material.preferredWidth, material.preferredHeight);
    hardness.setBounds (x + material.preferredWidth + 140, rows.y, hardness.preferredWidth, hardness.preferredHeight);
    rows.Gap (material.preferredHeight + 11);
    PlaceWide (rows, separator1, separator1.preferredHeight, 5);

    // Lays out one input row and moves down; the text stands right of the unit label and may be
    // null. rows is captured by reference, so each call starts where the last one ended.
    const auto side = [&rows, x] (MySlider& field, juce::Component* text) {
        const int y = rows.y;
        field.setBounds (x + 100, y, field.preferredWidth, field.preferredHeight);
        field.GetUnitsLabel().setBounds (x + 100 + field.preferredWidth - 4, y, 100, field.preferredHeight);
        if (text != nullptr)
            text->setBounds (x + 100 + field.preferredWidth + 70, y, 225, field.preferredHeight);
        rows.Gap (field.preferredHeight + 5);
    };
    side (cutDepth, &axialText);
    side (cutWidth, &radialText);
    side (profile, hsm.isVisible() ? &hsm : nullptr);
    PlaceWide (rows, separator2, separator2.preferredHeight, 5);
    for (int i = 0; i < fixedCount; ++i)
    {
        auto& row = fixed[(size_t) i];
        const int y = rows.y, w = row.field.preferredWidth, h = row.field.preferredHeight;
        row.field.setBounds (x + 100, y, w, h);
        row.fixed.setBounds (x + 100 + w - 4, y, 24, h);
        row.field.GetUnitsLabel().setBounds (x + 100 + w + 24, y, 100, h);
        if (i == feed)
            feedPerRevText.setBounds (x + 100 + w + 70, y, 225, h);
        rows.Gap (h + 5);
        if (i == chipAdj)
            PlaceWide (rows, separatorFeed, separatorFeed.preferredHeight, 5);
    }
    PlaceWide (rows, separator3, separator3.preferredHeight, 5);
    // The four results up to deflection fill the left column, and plunge, ramp and helix the
    // right. Each visible one takes 19 pixels and a hidden one none, so with all shown the left
    // column ends 76 below the start and the right one 57.
    int left = rows.y, right = rows.y;
    for (int i = 0; i < resultCount; ++i)
    {
        auto& l = results[(size_t) i];
        if (! l.isVisible())
            continue;
        int& y = i < plunge ? left : right;
        l.setBounds (x + (i < plunge ? 100 : 280), y, 140, 17);
        y += 17 + 2;
    }
    placeButtons (left, right);
}

void Comp_ToolTablePanelSpeedFeed::placeButtons (int leftColumnEnd, int rightColumnEnd)
{
    // The page sits in a scrolling view and is as tall as that view shows,
    // or taller when its rows need more room: "Set" and "Calc" stand in the
    // bottom-right corner the operator sees. They share their rows with the
    // left result column but never with the right one above them.
    const int calcX = getWidth() - 18 - buttonWidth, setX = calcX - 10 - buttonWidth;
    // With column ends of 500 and 481 the right one decides: 481 + 2 + 22 + 5 = 510. If the view
    // is no taller, the buttons start at 510 - 5 - 22 = 483, just below the right column and level
    // with the end of the left one.
    const int needed = juce::jmax (leftColumnEnd, rightColumnEnd + 2 + buttonHeight + 5);
    auto* view = findParentComponentOfClass<juce::Viewport>();
    const int height = juce::jmax (needed, view != nullptr ? view->getMaximumVisibleHeight() : getHeight());
    const int y = height - 5 - buttonHeight;
    for (auto* b : { &calcButton, &setButton })
        b->GetButton().setSize (buttonWidth, buttonHeight);
    calcButton.setBounds (calcX, y, buttonWidth, buttonHeight);
    setButton.setBounds (setX, y, buttonWidth, buttonHeight);
    // setSize calls resized, which comes back here. The height comparison ends that loop, because
    // the next pass finds the page already at the height it works out.
    if (view != nullptr && height != getHeight())
        setSize (getWidth(), height);   // lays the page out once more, at the height it keeps
}

void Comp_ToolTablePanelSpeedFeed::ButtonClicked (MyBaseComp* sender)
{
    // Copies the kept results, not the fields, so no unit conversion is needed and a value typed
    // since the last calculation has no effect.
    if (sender == &setButton)
    {
        tool->spindleSpeed = lastSpindle;
        tool->feed = lastFeed;
        tool->feedZ = lastPlunge;
    }
    else if (sender == &calcButton)
        Calculate();
}

void Comp_ToolTablePanelSpeedFeed::ValueChangedInt (MyBaseComp* sender, int32_t id)
{
    if (sender != &material)
        return;
    // Done before the early return, so that choosing "---" also disables Calc.
    updateCalcEnabled();
    if (id < 1000)
        return;
    CuttingMaterial m;
    // Janka hardness is a scale for wood and BHN one for metals, so caption and value change
    // together. If the load fails both stay as they were, and Calculate still runs.
    if (LoadCuttingMaterial (m, (unsigned) (id - 1000)))
    {
        hardness.SetCaption (Caption (m.IsJanka() ? "DlgToolTable/Janka" : "DlgToolTable/BHN"));
        hardness.SetValue (m.IsJanka() ? m.jankaDefault : m.typicalHardness);
    }
    Calculate();
}

void Comp_ToolTablePanelSpeedFeed::ValueChangedDouble (MyBaseComp* sender, double)
{
    // Edits to the six fixable rows do not start a calculation; their values are picked up by the
    // next one, for instance from the Calc button.
    if (sender == &hardness || sender == &cutDepth || sender == &cutWidth || sender == &profile)
        Calculate();
}

void Comp_ToolTablePanelSpeedFeed::ToggleChanged (MyBaseComp* sender, int32_t, int32_t, int32_t)
{
    // The boxes of the fixable rows also report here, but their state is only read at the next
    // calculation.
    if (sender == &hsm)
        Calculate();
}
