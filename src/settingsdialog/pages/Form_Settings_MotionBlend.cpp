/*
 * Builds the blending page: one choice for backlash, then the same block of rows for each of three
 * axis groups. A block holds a tolerance slider with an enforce box, a pair of angle sliders in
 * one component, and two hidden info lines. Changing a tolerance runs a hook that recalculates the
 * info text, while picking its menu entry arrives in ValueChangedInt and only switches the lines'
 * visibility. The group index links it all: it selects the array element, the widget ids and the
 * units.
 */
#include "settingsdialog/pages/Form_Settings_MotionBlend.h"

#include "core/AppServices.h"
#include "settingsdialog/SettingsPageList.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
const SettingsPageListStore<Form_Settings_MotionBlend> registration ("202", "Set/Motion:Blend");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// infoEntry is the number ValueChangedInt expects when the one added menu item is picked, so
// another item placed before it would call for a new value.
constexpr int groups = 3, infoEntry = 1, width = 150;
const char* const headings[groups] = { "XYZ", "ABC", "UVW" };
const char* const infoIds[groups][2] = { { "info0", "info0b" }, { "info1", "info1b" }, { "info2", "info2b" } };
const char* const angleIds[groups] = { "angles0", "angles1", "angles2" };

// The degree sign is given as UTF-8 bytes through CharPointer_UTF8, because a juce::String made
// from a plain char pointer expects ASCII.
juce::String degreesText() { return juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")); }
juce::String squared() { return juce::String (juce::CharPointer_UTF8 ("/s\xc2\xb2")); }
}

Form_Settings_MotionBlend::MyBlendAngleComponent::MyBlendAngleComponent()
{
    join.setBounds (0, 0, width, defaultHeight);
    breakAngle.setBounds (240, 0, width, defaultHeight);
    addAndMakeVisible (join);
    addAndMakeVisible (breakAngle);
    auto& units = breakAngle.GetUnitsLabel();
    // Detaching comes first: an attached JUCE label is positioned by the component it belongs to,
    // which would override the bounds set below.
    units.attachToComponent (nullptr, false);
    units.setText (degreesText(), juce::dontSendNotification);
    units.setBounds (386, 0, 50, defaultHeight);
    addAndMakeVisible (units);
    AttachCaptionTo (*this);
}

Form_Settings_MotionBlend::MyBlendAngleComponent::~MyBlendAngleComponent() = default;

Form_Settings_MotionBlend::Form_Settings_MotionBlend (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motion:Blend")
{
    AddRow (Row::Choices ("Set/Motion:Blend/Blend Backlash", "motionBlendBacklash",
                          { { "Set/Motion:Blend/Disable", 0 }, { "Set/Motion:Blend/Precise", 1 }, { "Set/Motion:Blend/Loose", 2 } })
                .ToggleWidth (90));
    for (int g = 0; g < groups; ++g)
    {
        AddRow (Row::Separator());
        // The heading is an axis name and not a translation key, so the row gets an empty key and
        // the text is set directly. The cast relies on a heading row producing a MyLabel.
        static_cast<MyLabel*> (AddRow (Row::Heading ("").Id (headings[g])))->SetText (headings[g]);
        // The tolerance of A B C is in degrees, the others are lengths.
        auto tolerance = Row::Slider ("Set/Motion:Blend/Blend Tolerance", "motionBlendTolerance", g)
                             .Range (0, 100, 0.0001, 0.1, 10, 1.5).Width (width)
                             .After ([] (Form_SettingsBase& page, const Row&) {
                                 static_cast<Form_Settings_MotionBlend&> (page).UpdateInfo();
                             });
        // The setters change the row in place, so the units can be chosen here, but only before
        // the row is moved into AddRow below.
        if (g == 1)
            tolerance.Units ("\xc2\xb0");
        else
            tolerance.Convert (Unit::length);
        static_cast<MySlider*> (AddRow (std::move (tolerance)))->AddMenuItem (Corvantix::Translate ("Set/Motion:Blend/Info"));
        AddRow (Row::CheckBox ("", "motionBlendToleranceEnforce", "Set/Motion:Blend/Enforce", g).ToggleWidth (110)
                    .OnPreviousRow().OffsetX (width + 40));

        // The page takes ownership through the unique_ptr. The raw pointer is kept only to reach
        // the two sliders, each of which is then bound to its own field, as the group row itself
        // holds no value.
        auto* angles = new MyBlendAngleComponent();
        AddOwnWidget (Row::Group ("Set/Motion:Blend/Join Angle").Id (angleIds[g]), std::unique_ptr<MyBaseComp> (angles));
        BindPart (Row::Slider ("", "motionJoinAngle", g).Range (0, 180, 1, 1, 180, 0).Convert (Unit::degrees), angles->join);
        BindPart (Row::Slider ("Set/Motion:Blend/Break Angle", "motionBreakAngle", g).Range (0, 180, 1, 1, 180, 165)
                      .Convert (Unit::degrees),
                  angles->breakAngle);

        for (int line = 0; line < 2; ++line)
        {
            // Only the first line has a caption; the second is drawn 11 pixels higher so that the
            // two read as one block.
            auto* label = AddRow (Row::Label (line == 0 ? "Set/Motion:Blend/Info" : "").Id (infoIds[g][line]).Hidden());
            static_cast<MyLabel*> (label)->setFont (Corvantix::CreateUIFont (15.0f));
            if (line == 1)
                label->SetOffsetY (-11);
        }
    }
    AddRow (Row::Separator());
    // Must come after the loop, when all the labels exist. Showing the lines later does not
    // recalculate them, so their text has to be ready from the start.
    UpdateInfo();
}

Form_Settings_MotionBlend::~Form_Settings_MotionBlend() = default;

// Both indices are checked before the id table is read; one out of range gives null, and callers
// test for that.
MyLabel* Form_Settings_MotionBlend::GetInfoLine (int group, int line) const
{
    if (! juce::isPositiveAndBelow (group, groups) || ! juce::isPositiveAndBelow (line, 2))
        return nullptr;
    return Find<MyLabel> (infoIds[group][line]);
}

// Treats the tolerance t as a curve radius and applies a = v * v / t both ways. Speeds are held
// per second and multiplied by 60 for display. With v = 40, a = 25 and t = 1.5 in millimetres, the
// first line shows 2400.00 per minute needing 1066.67, and the second shows 25.00 allowing sqrt
// (37.5) * 60 = 367.42 per minute.
void Form_Settings_MotionBlend::UpdateInfo()
{
    const auto& s = *GetSettings();
    const auto u = getUnitsSuffix();
    const auto f = [] (double x) { return juce::String (x, 2); };
    const double v = s.motionMaxSpeed, a = s.motionMaxAcceleration;
    for (int g = 0; g < groups; ++g)
    {
        auto* first = GetInfoLine (g, 0);
        auto* second = GetInfoLine (g, 1);
        if (first == nullptr || second == nullptr)
            continue;
        const double t = s.motionBlendTolerance[g];
        // A zero tolerance would divide by zero, so the first line then reads NAN and the second
        // is emptied.
        if (t > 0.0)
        {
            first->SetText ("v=" + f (toDisplayUnits (v) * 60.0) + u + "/min; a=" + f (toDisplayUnits (v * v / t)) + u + squared());
            second->SetText ("a=" + f (toDisplayUnits (a)) + u + squared() + "; v="
                             + f (toDisplayUnits (std::sqrt (t * a)) * 60.0) + u + "/min");
        }
        else
        {
            first->SetText ("NAN");
            second->SetText ({});
        }
    }
}

// Handles the menu of the three tolerance sliders, found by field name plus group number, such as
// "motionBlendTolerance0". Every other sender goes on to the base class.
void Form_Settings_MotionBlend::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    for (int g = 0; g < groups; ++g)
        if (sender == FindWidget ("motionBlendTolerance" + juce::String (g)))
        {
            // Any other number from a tolerance slider ends here and does not reach the base
            // class.
            if (value != infoEntry)
                return;
            for (int line = 0; line < 2; ++line)
                if (auto* label = GetInfoLine (g, line))
                    label->setVisible (! label->isVisible());
            // Hiding or showing the lines changes the space the rows need, so the page is laid out
            // again.
            UpdateLayout();
            return;
        }
    Form_SettingsBase::ValueChangedInt (sender, value);
}
