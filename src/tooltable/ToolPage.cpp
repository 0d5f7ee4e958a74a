/*
 * Builds the rows of a tool editor page. Fields and headings are added hidden; a layout pass then
 * takes a cursor from StartRows and hands it to the Place methods, which skip hidden rows and
 * otherwise move it down by the row's height and gap.
 */
#include "tooltable/ToolPage.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/Fonts.h"

ToolPage::ToolPage (MyBaseComp::Listener* o, ToolEntry* t) : owner (o), tool (t) {}

bool ToolPage::Inches() { return MySettings.units == 1; }
double ToolPage::Shown (double mm) { return Inches() ? mm / 25.4 : mm; }
// The inverse of Shown: with inches set, 25.4 mm is shown as 1 and an entered 1 is stored as 25.4.
double ToolPage::Stored (double shown) { return Inches() ? shown * 25.4 : shown; }
juce::String ToolPage::LengthUnit() { return Inches() ? "in" : "mm"; }
juce::String ToolPage::Caption (const char* key) { return MyGlobals.Translate (key) + ":"; }

void ToolPage::AddField (MySlider& field, const juce::String& caption, double min, double max, double interval,
                         double step, double drag, int width, const juce::String& units, bool listen)
{
    field.SetCaption (caption);
    field.SetRange (min, max, interval, step, drag, 0);
    field.SetValue (0);
    field.SetUnitsText (units);
    field.preferredWidth = width;
    if (listen)
        field.SetListener (this);
    // The caption and units labels are children of the page, not of the field, so showing or
    // hiding a field must include them.
    addChildComponent (field);
    addChildComponent (field.GetCaptionLabel());
    addChildComponent (field.GetUnitsLabel());
}

void ToolPage::AddHeading (MyLabel& label, const juce::String& text)
{
    label.SetText (text);
    label.setFont (Corvantix::CreateUIFontBold (15.0f));
    addChildComponent (label);
}

ToolPage::Rows ToolPage::StartRows() const
{
    Rows rows;
    const int gap = juce::jlimit (0, getWidth(), (int) MySettings.uiGap);
    rows.x = gap;
    rows.width = juce::jmax (0, getWidth() - gap - 18);
    rows.y = juce::jmin (7, getHeight());
    // At least 2000, so rows on a short page run on below its edge instead of piling up there when
    // Gap limits y.
    rows.bottom = juce::jmax (getHeight(), 2000);
    return rows;
}

void ToolPage::PlaceWide (Rows& rows, juce::Component& c, int height, int gap, int before)
{
    if (! c.isVisible())
        return;
    // Comes after the visibility test, so a hidden row takes no leading gap either.
    rows.Gap (before);
    c.setBounds (rows.x, rows.y, rows.width, height);
    rows.Gap (height + gap);
}

void ToolPage::PlaceField (Rows& rows, MySlider& field, int fieldX, int gap)
{
    if (! field.isVisible())
        return;
    const int w = field.preferredWidth, h = field.preferredHeight;
    field.setBounds (rows.x + fieldX, rows.y, w, h);
    field.GetUnitsLabel().setBounds (rows.x + fieldX + w - 4, rows.y, 100, h);
    rows.Gap (h + gap);
}
