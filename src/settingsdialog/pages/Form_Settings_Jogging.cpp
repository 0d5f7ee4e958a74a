/*
 * Builds the jogging page from table rows, each tied to a settings field by its name. The
 * constructor adds the sliders for speed, step and rounding, then the probe lock, then one invert
 * box per jog pin in a loop. The three sliders carry a hook that runs after a change, so the field
 * a slider edits and its current counterpart move together.
 */
#include "settingsdialog/pages/Form_Settings_Jogging.h"

#include "core/AppServices.h"
#include "settingsdialog/SettingsPageList.h"

namespace
{
const SettingsPageListStore<Form_Settings_Jogging> registration ("30", "Set/Jogging");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int sliderWidth = 150;

/** Copies a changed default into the copy's current jog value. */
Row::Hook current (double SettingsStruct::*currentValue, double SettingsStruct::*defaultValue)
{
    // The two member pointers are captured by value because the row keeps this hook long after the
    // function and its parameters are gone.
    return [currentValue, defaultValue] (Form_SettingsBase& page, const Row&) {
        auto& s = *page.GetSettings();
        s.*currentValue = s.*defaultValue;
    };
}
}

Form_Settings_Jogging::Form_Settings_Jogging (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Jogging")
{
    // The inch ranges end where the record's limits in millimetres end.
    AddRows ({
        Row::Slider ("Set/Jogging/Default Speed", "jogSpeedDef").Range (0.01, 1000000, 0.01, 1, 10000)
            .Convert (Unit::speed).DefaultFromRecord().AtLeast (0.01).Width (sliderWidth)
            .After (current (&SettingsStruct::jogSpeedCurrent, &SettingsStruct::jogSpeedDef)),
        Row::Slider ("Set/Jogging/Default Step", "jogStepDef").Range (0.001, 2500, 0.001, 1, 25)
            .InchRange (0.0001, 98.4251, 0.0001, 0.1, 1).Convert (Unit::length).DefaultFromRecord().AtLeast (0.001)
            .Width (sliderWidth).After (current (&SettingsStruct::jogStepCurrent, &SettingsStruct::jogStepDef)),
        Row::Slider ("Set/Jogging/Default Round", "jogRoundDef").Range (0, 5, 0.001, 1, 5)
            .InchRange (0, 0.1968, 0.0001, 0.001, 0.2).Convert (Unit::length).DefaultFromRecord().AtLeast (0)
            .Width (sliderWidth).After (current (&SettingsStruct::jogRoundCurrent, &SettingsStruct::jogRoundDef)),
        Row::Separator(),
        Row::CheckBox ("Set/Jogging/Probe Lock", "jogProbeLock", "Set/Jogging/Enable").ToggleWidth (90),
        Row::Separator(),
    });
    const auto caption = Corvantix::Translate ("Set/Jogging/Jog Pin");
    // These name pins 8 to 10, so their number must stay jogPins minus 8. Pin 0 is captioned "
    // 1:", pin 7 " 8:", and pin 8 takes special[0], " SHIFT:". The text is put together at run
    // time, which is why each row starts with an empty caption and gets its own afterwards.
    const char* special[] = { " SHIFT:", " ALT1:", " ALT2:" };
    for (int pin = 0; pin < jogPins; ++pin)
        AddRow (Row::CheckBox ("", "jogPinInvert", "Set/Jogging/Invert", pin).ToggleWidth (150).TickedWhen (Row::Ticked::one))
            ->SetCaption (caption + (pin < 8 ? " " + juce::String (pin + 1) + ":" : juce::String (special[pin - 8])));
}

Form_Settings_Jogging::~Form_Settings_Jogging() = default;
