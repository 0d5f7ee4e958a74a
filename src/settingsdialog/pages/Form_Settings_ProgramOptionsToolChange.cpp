/*
 * Builds the tool change page from a table and then adds the changer settings for unloading and
 * loading, two phases with the same layout and different keys. Widgets that depend on the changer
 * are collected in changerInputs while they are made; UpdateEnabled switches them with tcATCEnable
 * and the position row with tcPositionEn, and the After steps of those two check boxes call it
 * again. The two action boxes share the single field tcAction, so they have their own load step
 * and their own branch in ToggleChanged.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsToolChange.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"

#include <set>
#include <string>

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsToolChange> registration ("506", "Set/Program Options:Tool Change");

using Page = Form_Settings_ProgramOptionsToolChange;
using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// delayOffset is 3 * 80 + 42 = 282, which puts a delay slider to the right of the three state
// buttons of its row.
constexpr int sliderWidth = 150, stateWidth = 80, delayOffset = 3 * stateWidth + 42;
// Bits of tcAction that may be combined: 0 is neither, 3 is both.
constexpr int actionMessage = 1, actionPause = 2;

void updateEnabled (Form_SettingsBase& page, const Row&)
{
    // The cast holds because the function is used only in rows of this page.
    static_cast<Page&> (page).UpdateEnabled();
}

Row position (const char* caption, const char* key)
{
    return Row::Slider3 (caption, key, 0).Range (-1000000, 1000000, 0.0001, 1, 1000, 0).Convert (Unit::length);
}

Row pinState (const char* key)
{
    // The second number is the value stored, not the place of the button: "On" is shown before
    // "Off" but stores 2, and "Off" stores 1.
    return Row::Choices ("", key, { { "Not Set", 0, stateWidth }, { "On", 2, stateWidth }, { "Off", 1, stateWidth } });
}

// Shares the line of the row before it, so it has to be added directly after its pinState row.
Row delay (const char* key)
{
    return Row::Slider ("Set/Program Options:Tool Change/Delay", key).Range (0, 30, 0.1, 1, 30, 0).Units ("s").Width (120)
        .OnPreviousRow().OffsetX (delayOffset);
}

/** The texts of the phase keys. Rows keep their key as a pointer and a page
    is made again at each opening of the dialog, so the texts stay for the
    whole run, shared by every page. */
std::set<std::string> phaseKeyNames;

/** The key of a changer setting of a phase: "tcATC" + "Unload" or "Load" + the rest. */
struct PhaseKeys
{
    explicit PhaseKeys (bool unload) : phase (unload ? "Unload" : "Load") {}
    const char* operator() (const std::string& rest) const
    {
        // Elements of a std::set stay where they are when others are inserted, so the pointer
        // remains valid as the set grows. A key that is already there is not added again, and the
        // pointer to the existing text is returned. For the unload phase, "Pin1Set1" gives
        // "tcATCUnloadPin1Set1".
        return phaseKeyNames.insert (std::string ("tcATC") + phase + rest).first->c_str();
    }
    const char* phase;
};
}

Form_Settings_ProgramOptionsToolChange::Form_Settings_ProgramOptionsToolChange (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Tool Change")
{
    namespace P = ProgramOptionsRows;
    // Has no caption of its own because it stands on the line of the Safe Height check box,
    // shifted by that box's toggle width of 30; it must therefore follow that row in the table.
    auto safeHeight = Row::Slider ("", "tcSafeHeight").Range (-1000000, 1000000, 0.0001, 1, 1000, 35).Convert (Unit::length)
                          .Width (sliderWidth).OnPreviousRow().OffsetX (30);
    AddRows ({
        Row::CheckBox ("Set/Program Options:Tool Change/Tool Change", "tcEnable", "Enable"),
        Row::CheckBox ("Set/Program Options:Tool Change/Skip Same Tool", "tcSkipSame", "Enable"),
        Row::CheckBox ("Set/Program Options:Tool Change/Spindle Check", "tcSpindleCheck", "Enable"),
        Row::Separator(),
        Row::CheckBox ("Set/Program Options:Tool Change/Safe Height", "tcSafeHeightEn").ToggleWidth (30),
        std::move (P::CopyLimitEntry (safeHeight)),
        P::CopyLimitButton ("Set/Program Options:Tool Change/Copy Motor Limits", "tcSafeHeight", 30 + sliderWidth + 50),
        Row::CheckBox ("Set/Program Options:Tool Change/Position", "tcPositionEn", "Enable").ToggleWidth (100).After (updateEnabled),
        position ("", "tcPosition"),
        Row::Separator(),
        Row::CheckBoxes ("Set/Program Options:Tool Change/Action",
                         { { "Set/Program Options:Tool Change/Message", nullptr, -1, 100 },
                           { "Set/Program Options:Tool Change/Pause", nullptr, -1, 100 } })
            .Id ("tcAction")
            .CustomLoad ([] (Form_SettingsBase& page, const Row&, MyBaseComp& w) {
                // The boxes have null keys, so their state is set here from the bits: an action of
                // 2 leaves Message off and turns Pause on.
                const int action = page.GetSettings()->tcAction;
                static_cast<MyRadioButton&> (w).SetToggleState (0, (action & actionMessage) != 0);
                static_cast<MyRadioButton&> (w).SetToggleState (1, (action & actionPause) != 0);
            }),
        Row::Separator(),
        Row::Heading ("Set/Program Options:Tool Change/Tool Offset"),
        Row::Choices ("Set/Program Options:Tool Change/Measure Offset", "tcToolMeasure",
                      { { "Disable", 0, 100 }, { "Set/Program Options:Tool Change/To Tool Offset", 1, 135 },
                        { "Set/Program Options:Tool Change/To Tool Table", 2, 135 } }),
        Row::Choices ("Set/Program Options:Tool Change/Set Offset", "tcToolOffEn",
                      { { "Disable", 0, 100 }, { "Set/Program Options:Tool Change/From Tool Offset", 1, 135 },
                        { "Set/Program Options:Tool Change/From Tool Table", 2, 135 } }),
        Row::Separator(),
        Row::CheckBox ("Set/Program Options:Tool Change/AutoReturn", "tcAutoReturn", "Enable").ToggleWidth (100),
        Row::Separator(),
        Row::Heading ("Set/Program Options:Tool Change/ATC"),
        Row::CheckBox ("Set/Program Options:Tool Change/ATC", "tcATCEnable", "Enable").After (updateEnabled),
    });
    // The changer rows are added one at a time, not in the table, because the widget that AddRow
    // returns has to be kept in changerInputs.
    changerInputs.push_back (AddRow (Row::Slider ("Set/Program Options:Tool Change/Speed For Move", "tcATCSpeed")
                                         .Range (0.001, 1000000, 0.01, 1, 2500, 100).Convert (Unit::feed).Width (134)));
    // Replaces the row's caption so that the number can be put after the translated text.
    changerInputs.back()->SetCaption (Corvantix::Translate ("Set/Program Options:Tool Change/Speed For Move") + " 1:");
    changerInputs.push_back (AddRow (Row::Slider ("2:", "tcATCSpeed2").NoColon().Range (0.001, 1000000, 0.01, 1, 2500, 200)
                                         .Convert (Unit::feed).Width (134).OnPreviousRow().OffsetX (268)));
    addPhase (true);
    addPhase (false);
    // Has to come last: it reaches only the changer widgets already collected, and it gives them
    // their first enabled state.
    UpdateEnabled();
}

Form_Settings_ProgramOptionsToolChange::~Form_Settings_ProgramOptionsToolChange() = default;

void Form_Settings_ProgramOptionsToolChange::addPhase (bool unload)
{
    PhaseKeys key (unload);
    AddRow (Row::Separator());
    AddRow (Row::Heading (unload ? "Set/Program Options:Tool Change/Unload" : "Set/Program Options:Tool Change/Load"));
    // Adds a row and records its widget in one step, so whatever goes through input is switched
    // with the changer. Separators and headings go to AddRow directly and stay enabled.
    auto input = [this] (Row row) { changerInputs.push_back (AddRow (std::move (row))); return changerInputs.back(); };
    // The way in is listed from position 2 to position 1 and the way out from 1 to 2; the caption
    // numbers match the digits in the keys.
    input (position ("", key ("In2")))->SetCaption (Corvantix::Translate ("Set/Program Options:Tool Change/Move In") + " 2:");
    input (position ("", key ("In1")))->SetCaption ("1:");
    // Each pin gets its number and two pairs of state and delay. For the load phase, "Pin2"
    // produces the keys tcATCLoadPin2, tcATCLoadPin2Set1, tcATCLoadPin2Delay1, tcATCLoadPin2Set2
    // and tcATCLoadPin2Delay2.
    for (const char* pin : { "Pin1", "Pin2" })
    {
        AddRow (Row::Separator());
        const std::string p (pin);
        input (ProgramOptionsRows::Pin ("Set/Program Options:Tool Change/Out Pin", key (pin)));
        input (pinState (key (p + "Set1")));
        input (delay (key (p + "Delay1")));
        input (pinState (key (p + "Set2")));
        input (delay (key (p + "Delay2")));
    }
    input (position ("", key ("Out1")))->SetCaption (Corvantix::Translate ("Set/Program Options:Tool Change/Move Out") + " 1:");
    input (position ("", key ("Out2")))->SetCaption ("2:");
}

void Form_Settings_ProgramOptionsToolChange::UpdateEnabled()
{
    const auto& s = *GetSettings();
    // setEnabled belongs to juce::Component, not to the widget base that FindWidget returns, hence
    // the dynamic_cast; it also yields null for a null pointer, so a widget that is not found is
    // skipped. Disabling leaves the stored values as they are.
    if (auto* row = dynamic_cast<juce::Component*> (FindWidget ("tcPosition")))
        row->setEnabled (s.tcPositionEn != 0);
    for (auto* input : changerInputs)
        if (auto* c = dynamic_cast<juce::Component*> (input))
            c->setEnabled (s.tcATCEnable != 0);
}

void Form_Settings_ProgramOptionsToolChange::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count)
{
    // Toggles of other rows are stored by the base class; only the action row needs the bit
    // handling below.
    if (sender != FindWidget ("tcAction"))
    {
        Form_SettingsBase::ToggleChanged (sender, index, state, count);
        return;
    }
    if (index != 0 && index != 1)
        return;
    const int bit = index == 0 ? actionMessage : actionPause;
    Guarded ("tcAction", [this, bit, state] {
        auto& action = GetSettings()->tcAction;
        // Changes one bit and keeps the other: with an action of 3, turning Pause off gives 3 & ~2
        // = 1, so Message stays on.
        action = state != 0 ? (action | bit) : (action & ~bit);
    });
}
