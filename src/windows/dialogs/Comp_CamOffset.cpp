/*
 * Edits seven lengths of the settings record through number fields. The constructor fills the
 * fields in the display unit and then notes what each one holds; OnOK compares against those notes
 * and writes back only the fields that differ. The order of the notes and the indices used in OnOK
 * must therefore stay in step.
 */
#include "windows/dialogs/Comp_CamOffset.h"

#include "core/AppServices.h"
#include "settings/SettingsStruct.h"

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }
constexpr int rowHeight = 22;
}

// The record is held by reference and must outlive the dialog.
Comp_CamOffset::Comp_CamOffset (SettingsStruct& s) : Comp_WithButtons (false, false), settings (s)
{
    setName ("Camera Offset");
    SetTitle (tr ("DlgCameraOffset/Camera Offset"));
    heading1.SetText (tr ("DlgCameraOffset/Point 1") + ":");
    heading2.SetText (tr ("DlgCameraOffset/Point 2") + ":");
    headingDistance.SetText (tr ("DlgCameraOffset/Scale Calibration Distance") + ":");
    for (auto* l : { &heading1, &heading2, &headingDistance })
        addAndMakeVisible (*l);
    addAndMakeVisible (separator);
    static const char* const captions[3] = { "X:", "Y:", "Z:" };
    for (int i = 0; i < 3; ++i)
        addField (point1[(size_t) i], captions[i], settings.cameraOffset1[i]);
    for (int i = 0; i < 3; ++i)
        addField (point2[(size_t) i], captions[i], settings.cameraOffset2[i]);
    addField (distance, {}, settings.cameraCalDist);
    auto& units = distance.GetUnitsLabel();
    units.setText (GetUnitsSuffix(), juce::dontSendNotification);
    // Detached from the slider, the label keeps the bounds ResizedContent gives it; an attached
    // JUCE label would follow its component.
    units.attachToComponent (nullptr, false);
    addAndMakeVisible (units);

    // Read back from the fields rather than from the settings, so any rounding by a field is
    // already in the notes. Slots 0 to 2 hold point 1, 3 to 5 point 2 and 6 the distance.
    int i = 0;
    for (auto* f : { &point1[0], &point1[1], &point1[2], &point2[0], &point2[1], &point2[2], &distance })
        shown[(size_t) i++] = f->GetValue();
    setSize (260, 413);
}

void Comp_CamOffset::addField (MySlider& field, const juce::String& caption, double millimetres)
{
    if (caption.isNotEmpty())
        field.SetCaption (caption);
    field.SetRange (-100000, 100000, 0.0001, 1, 100);
    field.SetValue (ToDisplayUnits (millimetres));
    field.preferredWidth = 150;
    field.SetListener (this);
    addAndMakeVisible (field);
}

// Exact comparison of doubles works here because both values come from GetValue of the same field.
// If the display unit is inches, 10 mm shown as 0.3937 would otherwise come back as 9.99998 mm.
void Comp_CamOffset::store (const MySlider& field, double shownAtOpen, double& setting)
{
    // An untouched field keeps the stored value exactly (no round trip through
    // the display unit and the field's interval).
    if (field.GetValue() != shownAtOpen)
        setting = FromDisplayUnits (field.GetValue());
}

void Comp_CamOffset::OnOK()
{
    for (int i = 0; i < 3; ++i)
    {
        store (point1[(size_t) i], shown[(size_t) i], settings.cameraOffset1[i]);
        store (point2[(size_t) i], shown[(size_t) i + 3], settings.cameraOffset2[i]);
    }
    store (distance, shown[6], settings.cameraCalDist);
}

void Comp_CamOffset::ResizedContent (juce::Rectangle<int>& area)
{
    const int x = area.getX(), w = area.getWidth();
    int y = area.getY() + 11;
    const auto group = [&] (MyLabel& heading, std::array<MySlider, 3>& fields) {
        heading.setBounds (x, y, w, rowHeight);
        y += rowHeight + 6;
        // A heading and three fields take 4 rows of 28, so each group moves y down by 112.
        for (auto& f : fields)
        {
            f.setBounds (x + 60, y, 150, rowHeight);
            y += rowHeight + 6;
        }
    };
    group (heading1, point1);
    group (heading2, point2);
    separator.setBounds (x, y, w, 8);
    y += 8 + 6;
    headingDistance.setBounds (x, y, w, rowHeight);
    y += rowHeight + 6;
    distance.setBounds (x + 60, y, 150, rowHeight);
    // The field ends at x + 210, which leaves a gap of 4 before the unit.
    distance.GetUnitsLabel().setBounds (x + 214, y, 40, rowHeight);
}
