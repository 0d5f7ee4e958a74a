/*
 * Builds two pages of input and output settings from rows bound to the settings copy, and guards
 * the switches that take a stop signal away. In both pages ToggleChanged looks at a click before
 * the base class does: switching such a signal off goes to confirmSwitchOff, and other clicks pass
 * on to the base class. After OK the page writes the zero into the copy itself and reloads its
 * rows, so the boxes follow the copy.
 */
#include "settingsdialog/pages/Form_Settings_IO.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"

namespace
{
const SettingsPageListStore<Form_Settings_IO> ioRegistration ("40", "Set/Input//Output");
const SettingsPageListStore<Form_Settings_31LimitLimitSwitches> limitRegistration ("106", "Set/Motors:Limit Switches");

using Row = SettingsRow;
constexpr int generalPins = 8, limitInputs = 9;

// The index picks the pin's element in the array field named by key. The caption stays empty here
// because the callers build it from the pin number.
Row invertRow (const char* key, int index)
{
    return Row::CheckBox ("", key, "Set/Input//Output/Invert", index).ToggleWidth (150).Width (150).OffsetX (20);
}

// Builds the choices of a limit input box: id 1 for none, then 1000 plus the input number, so
// input 3 has id 1003. The ids run from 1001 to 1009, clear of the id for none.
std::vector<Row::Choice> limitInputItems()
{
    std::vector<Row::Choice> items { { "---", 1 } };
    for (int input = 1; input <= limitInputs; ++input)
        items.push_back ({ juce::String (input), 1000 + input });
    return items;
}

// The settings hold the plain input number with 0 for none, while the box works with ids, so both
// directions are converted. A stored 3 selects id 1003, and choosing that stores 1003 - 1000 = 3
// again.
Row limitPin (const char* key, int motor)
{
    return Row::ComboBox ("", key, limitInputItems(), motor).Untranslated().Width (100)
        .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
            const int input = (int) MachineRows::Stored (page, row);
            // Stored values below 1 select the "---" entry.
            static_cast<MyComboBox&> (w).SetSelectedId (input < 1 ? 1 : input + 1000);
        })
        .CustomStoreInt ([] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id) {
            // Ids below 1001, such as the 1 of "---", store 0.
            SettingsFieldRef (row.key, row.index).SetNumber (s, id >= 1001 ? id - 1000 : 0);
        });
}

/** Asks before a safety input is switched off; OK runs switchOff on the page, if it still exists. */
template <class Page>
void confirmSwitchOff (Page& page, MyRadioButton& box, int button, const juce::String& question,
                       std::function<void (Page&)> switchOff)
{
    // The box stays on until the operator agrees.
    box.SetToggleState (button, true);
    // Without an owner there is no host to ask, so the box stays on and nothing is stored.
    auto* owner = page.GetOwner();
    if (owner == nullptr)
        return;
    // The answer arrives in a callback, and the page may have been deleted by then. The safe
    // pointer turns null in that case, and the answer is dropped.
    juce::Component::SafePointer<Page> safe (&page);
    owner->GetHost().AskOkCancel ("Settings", question, [safe, switchOff = std::move (switchOff)] (bool ok) {
        if (auto* alive = safe.getComponent(); ok && alive != nullptr)
            alive->Guarded ("confirmed switch-off", [&] { switchOff (*alive); });
    });
}
}

//==============================================================================
Form_Settings_IO::Form_Settings_IO (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Input//Output")
{
    AddRows ({
        Row::CheckBoxes ("Set/Input//Output/EStop Pin", { { "Set/Input//Output/Enable", "eStopEnabled", -1, 90 },
                                                          { "Set/Input//Output/Invert", "eStopInvert", -1, 90 } })
            .Id ("eStopPin"),
        Row::Label ("").Id ("eStopMeaning"),
        Row::Separator(),
        Row::CheckBoxes ("Set/Input//Output/Error Pin", { { "Set/Input//Output/Enable", "errorEnabled", -1, 90 },
                                                          { "Set/Input//Output/Invert", "errorInvert", -1, 90 } })
            .Id ("errorPin"),
        Row::Separator(),
    });
    // Array indices start at 0 but captions at 1: element 0 is shown as input pin 1.
    for (int pin = 0; pin < generalPins; ++pin)
        AddRow (invertRow ("inputPinInvert", pin).TickedWhen (Row::Ticked::one))
            ->SetCaption (MachineRows::Caption ("Set/Input//Output/Input Pin", juce::String (pin + 1)));
    AddRow (Row::Separator());
    for (int pin = 0; pin < generalPins; ++pin)
        AddRow (invertRow ("outputPinInvert", pin).TickedWhen (Row::Ticked::one))
            ->SetCaption (MachineRows::Caption ("Set/Input//Output/Output Pin", juce::String (pin + 1)));
    // Must follow AddRows, since the label is looked up by the id its row gave it.
    updateEStopText();
}

Form_Settings_IO::~Form_Settings_IO() = default;

// The enable flag is tested first, so a disabled input reads as off whatever its inversion is.
juce::String Form_Settings_IO::DescribeEStopInput (const SettingsStruct& s)
{
    if (s.eStopEnabled == 0)
        return Corvantix::Translate ("Off: the emergency stop input does not stop the machine.");
    return s.eStopInvert != 0
               ? Corvantix::Translate ("Inverted: the emergency stop trips while the input is off (open), and on a broken wire.")
               : Corvantix::Translate ("Not inverted: the emergency stop trips while the input is on (closed).");
}

void Form_Settings_IO::updateEStopText()
{
    if (auto* label = Find<MyLabel> ("eStopMeaning"))
        label->SetText (DescribeEStopInput (*GetSettings()));
}

// Index 0 is the Enable box of the row and index 1 its Invert box, so only clearing Enable asks.
// The stored flag must still be set as well: once it is 0 there is nothing left to confirm.
void Form_Settings_IO::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count)
{
    auto* box = dynamic_cast<MyRadioButton*> (sender);
    if (box != nullptr && sender == FindWidget ("eStopPin") && index == 0 && state == 0 && GetSettings()->eStopEnabled != 0)
    {
        confirmSwitchOff<Form_Settings_IO> (
            *this, *box, 0,
            Corvantix::Translate ("Switch the emergency stop input off? The machine will then no longer stop when the emergency stop is pressed."),
            [] (Form_Settings_IO& page) {
                // The copy is changed before the reload, because the box was set back to on for
                // the question and has to pick up the new 0.
                page.GetSettings()->eStopEnabled = 0;
                page.LoadRows();
                page.updateEStopText();
            });
        // Returning here keeps the base class from handling the click before the operator has
        // answered.
        return;
    }
    Form_SettingsBase::ToggleChanged (sender, index, state, count);
    // Both boxes of the emergency stop row change the wording, so the text is renewed after the
    // base class has handled the click.
    updateEStopText();
}

//==============================================================================
Form_Settings_31LimitLimitSwitches::Form_Settings_31LimitLimitSwitches (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Motors:Limit Switches")
{
    // The two headings share a line, and the second sits 140 to the right, the same offset as the
    // upper limit boxes below it.
    for (int column = 0; column < 2; ++column)
    {
        auto heading = Row::Heading ("Set/Motors:Limit Switches/Limit").Width (100).Id (column == 0 ? "lowerHeading" : "upperHeading");
        if (column == 1)
            heading.OnPreviousRow().OffsetX (140);
        auto* label = static_cast<MyLabel*> (AddRow (std::move (heading)));
        label->SetText (Corvantix::Translate ("Set/Motors:Limit Switches/Limit") + (column == 0 ? " -" : " +"));
    }
    for (int motor = 0; motor < MachineRows::axisCount; ++motor)
    {
        // Only the lower limit box carries the motor's caption; the upper one joins its row.
        AddRow (limitPin ("motorLimitPinNeg", motor))->SetCaption (MachineRows::MotorCaption (motor));
        AddRow (std::move (limitPin ("motorLimitPinPos", motor).OnPreviousRow().OffsetX (140)));
    }
    AddRow (Row::Separator());
    for (int input = 0; input < limitInputs; ++input)
    {
        // These two fields are indexed by input, unlike the pin fields above, which are indexed by
        // motor. A setting made here therefore counts for each motor that uses the input.
        AddRow (Row::CheckBox ("", "motorLimitPinInv", "Set/Motors:Limit Switches/Invert", input).ToggleWidth (150)
                    .Width (120).OffsetX (20).TickedWhen (Row::Ticked::one))
            ->SetCaption (MachineRows::Caption ("Set/Motors:Limit Switches/Limit Pin", juce::String (input + 1)));
        AddRow (Row::CheckBox ("", "motorLimitPinEStop", "Set/Motors:Limit Switches/EStop", input).ToggleWidth (150)
                    .Width (120).OnPreviousRow().OffsetX (140).TickedWhen (Row::Ticked::one));
    }
}

Form_Settings_31LimitLimitSwitches::~Form_Settings_31LimitLimitSwitches() = default;

void Form_Settings_31LimitLimitSwitches::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count)
{
    // Finds which input's box was clicked by its id, the key followed by the index, such as
    // "motorLimitPinEStop0" for input 1. If no box matches, or the click switches one on, the loop
    // runs out and the base class takes the click.
    for (int input = 0; input < limitInputs; ++input)
    {
        auto* box = Find<MyRadioButton> ("motorLimitPinEStop" + juce::String (input));
        if (box == nullptr || sender != box || state != 0 || GetSettings()->motorLimitPinEStop[input] == 0)
            continue;
        confirmSwitchOff<Form_Settings_31LimitLimitSwitches> (
            *this, *box, 0,
            Corvantix::Translate ("Limit input") + " " + juce::String (input + 1) + ": "
                + Corvantix::Translate ("stop tripping the emergency stop? Reaching that limit switch will then no longer stop the machine."),
            [input] (Form_Settings_31LimitLimitSwitches& page) {
                // The input index was captured by value, as the loop variable is gone when the
                // answer comes.
                page.GetSettings()->motorLimitPinEStop[input] = 0;
                page.LoadRows();
            });
        return;
    }
    Form_SettingsBase::ToggleChanged (sender, index, state, count);
}
