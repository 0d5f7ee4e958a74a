/*
 * Builds the settings panel of a kinematics kind from a table of texts and parameter rows. Create
 * looks up the kind by name and the constructor turns its spec into labels and number fields, one
 * pair per row. Field order is parameter order, so the index links a row, its field and its
 * element in the parameter vector. Callers set the units first and then call SetParameters,
 * because changing the units alone does not update what is shown.
 */
#include "settingsdialog/pages/KinematicsPanels.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr int x = 140, textWidth = 415, rowHeight = 22, fieldWidth = 150;

using Row = KinematicsPanel::RowSpec;

// Shared for its label and caption; both delta kinds give their own initial length, 150 and 269.
const Row deltaArm { "Length of push rods", "Arm Length:", 0.001, 1000000, 0.001, 0 };

const char* const rotaryDelta =
    "A delta robot with rotational joints is a type of parallel robot: three arms are connected to universal joints "
    "at the base. The parallelograms in the arms keep the orientation of the end effector. It is used in pick and "
    "place machines, in packaging and in the medical and pharmaceutical industry.";
const char* const linearDelta =
    "A delta robot with linear joints is a type of parallel robot: three arms are connected to universal joints at "
    "the base. The parallelograms in the arms keep the orientation of the end effector.\n"
    "It is used in Rostock and Kossel type 3D printers.";

// The order of the rows within a spec is the order of the parameters, so inserting or swapping
// rows changes the meaning of stored values. The last two numbers are the height of the
// description and of the whole panel.
std::vector<KinematicsPanel::Spec> specs()
{
    const Row distance { "Distance from center of rotation to zero height", "Distance:", 0, 1000000, 0.0001, 0 };
    const auto none = [] (const char* name, const char* text) {
        return KinematicsPanel::Spec { name, text, {}, 48, 112 };
    };
    return {
        none ("HBot", nullptr),
        { "Bipod",
          "Bipod is a device that consists of two motors placed on a wall. Wires attach each motor to effector and are always perpendicular to each other.",
          { { "Distance between motors", "Distance:", 0.001, 1000000, 0.001, 100 } }, 64, 130 },
        { "RotaryA", "4th axis A rotates around X axis.", { distance }, 64, 130 },
        { "RotaryB", "4th axis B rotates around Y axis.", { distance }, 64, 130 },
        none ("RotaryC", "Rotary table with rotation around axis Z. Table center is at position X0 Y0."),
        none ("TableAB", "Dual rotary table with rotation around axis A and B."),
        none ("TableAC", "Dual rotary table with rotation around axis A and C."),
        none ("TableBC", "Dual rotary table with rotation around axis B and C."),
        none ("HeadBA", "Dual rotary head with rotation around axis B and A."),
        none ("HeadCA", "Dual rotary head with rotation around axis C and A."),
        none ("HeadCB", "Dual rotary head with rotation around axis C and B."),
        none ("HeadBTableA", "Rotary head B with rotary table A."),
        none ("HeadBTableC", "Rotary head B with rotary table C."),
        { "Tripod", rotaryDelta,
          { { deltaArm.label, deltaArm.caption, 0.001, 1000000, 0.001, 150 },
            { "Distance from effector center to push rods", "Effector Offset:", 0.001, 1000000, 0.001, 70 },
            { "Distance from center to motor axis", "Fixed Offset:", 0.001, 1000000, 0.001, 170 },
            { "Motor hinge length", "Hinge Length:", 0.001, 1000000, 0.001, 40 } },
          96, 327 },
        { "TripodLinear", linearDelta,
          { { deltaArm.label, deltaArm.caption, 0.001, 1000000, 0.001, 269 },
            { "Distance from effector center to push rods", "Effector Offset:", 0.001, 1000000, 0.001, 33 },
            { "Distance from carriage to efector", "Radius:", 0.001, 1000000, 0.001, 110 },
            { "Height of first carriage above table", "Offset 1:", -1000000, 1000000, 0.001, 0 },
            { "Height of second carriage above table", "Offset 2:", -1000000, 1000000, 0.001, 0 },
            { "Height of third carriage above table", "Offset 3:", -1000000, 1000000, 0.001, 0 } },
          96, 437 },
    };
}
}

KinematicsPanel::KinematicsPanel (const Spec& spec)
{
    // The height is provisional; the last statement of the constructor cuts it to the height in
    // the spec.
    setBounds (0, 0, 555, 2500);
    if (spec.description != nullptr)
    {
        description = std::make_unique<MyTextBox>();
        description->SetText (juce::translate (juce::CharPointer_UTF8 (spec.description)));
        description->setBounds (x, 0, textWidth, spec.descriptionHeight);
        addAndMakeVisible (*description);
    }
    if (spec.rows.empty())
    {
        noConfiguration = std::make_unique<MyLabel>();
        noConfiguration->SetText (juce::translate ("No configuration needed"));
        noConfiguration->setBounds (x, 79, textWidth, rowHeight);
        addAndMakeVisible (*noConfiguration);
    }
    const bool oneRow = spec.rows.size() == 1;
    for (size_t n = 0; n < spec.rows.size(); ++n)
    {
        const auto& r = spec.rows[n];
        // A single row sits at 75, under a short description. Several start at 107 in steps of 55:
        // a label of 22, a field of 22 and a gap of 11. The fourth row of "Tripod" starts at 272
        // and its field ends at 316, so the panel's 327 leaves 11 below. A further row needs a
        // larger bottom value.
        const int y = oneRow ? 75 : 107 + 55 * (int) n;
        auto label = std::make_unique<MyLabel>();
        label->SetText (juce::translate (r.label));
        label->setFont (Corvantix::CreateUIFontBold (14.0f));
        label->setBounds (x, y, textWidth, rowHeight);
        addAndMakeVisible (*label);
        auto field = std::make_unique<MySlider>();
        field->SetCaption (juce::translate (r.caption));
        field->SetRange (r.minimum, r.maximum, r.interval, r.interval, 0.0, r.initial);
        // The units are still 0 during construction, so the initial value appears in millimetres
        // until SetParameters is called.
        field->SetValue (r.initial == 0.0 ? 0.0 : ToDisplay (r.initial));
        field->setBounds (x, y + rowHeight, fieldWidth, rowHeight);
        auto& units = field->GetUnitsLabel();
        // An attached label positions itself beside its component. Detaching it lets the panel
        // place it at 286, which is the field's x of 140 plus the 146 used in SetParameters.
        units.attachToComponent (nullptr, false);
        units.setText (GetUnitsText(), juce::dontSendNotification);
        units.setBounds (286, y + rowHeight, 50, rowHeight);
        addAndMakeVisible (*field);
        addAndMakeVisible (units);
        labels.push_back (std::move (label));
        fields.push_back (std::move (field));
    }
    setSize (getWidth(), spec.bottom);
}

KinematicsPanel::~KinematicsPanel() = default;

MySlider* KinematicsPanel::GetField (int index) const
{
    // An index outside the fields, negative ones included, gives null.
    return juce::isPositiveAndBelow (index, (int) fields.size()) ? fields[(size_t) index].get() : nullptr;
}

void KinematicsPanel::SetParameters (const Parameters& values)
{
    for (size_t n = 0; n < fields.size(); ++n)
    {
        auto& field = *fields[n];
        auto& units = field.GetUnitsLabel();
        units.setText (GetUnitsText(), juce::dontSendNotification);
        units.setBounds (field.getBounds().translated (146, 0));
        // A missing value shows 0, not the initial value of the row; surplus values are ignored.
        field.SetValue (ToDisplay (n < values.size() ? values[n] : 0.0));
    }
}

void KinematicsPanel::GetParameters (Parameters& values) const
{
    for (size_t n = 0; n < fields.size(); ++n)
    {
        // Converts with the present units, so these must be the ones the fields were last filled
        // with. In inches, 254 mm is shown as 10 and read back as 10 * 25.4 = 254.
        const double mm = FromDisplay (fields[n]->GetValue());
        // With four fields and two elements, the first two are overwritten and two are appended.
        // Elements beyond the last field stay untouched.
        if (n < values.size())
            values[n] = mm;
        else
            values.push_back (mm);
    }
}

std::unique_ptr<KinematicsBaseComp> KinematicsPanel::Create (const juce::String& name)
{
    // Built once, on the first call. The texts are translated later, in the panel's constructor,
    // so a new panel uses the language set at that time.
    static const auto all = specs();
    for (const auto& spec : all)
        if (name == spec.name)
            return std::make_unique<KinematicsPanel> (spec);
    // The direct mapping, and any kind without a panel of its own, needs no configuration.
    return std::make_unique<KinematicsPanel> (Spec { "", nullptr, {}, 48, 112 });
}
