/*
 * Builds the keyboard jogging page from three slider rows. Speed and time-out only edit their own
 * fields, while the potentiometer centre also has a hook that derives two further fields from it.
 */
#include "settingsdialog/pages/Form_Settings_Key.h"

#include "settings/JogPotCalibration.h"
#include "settingsdialog/SettingsPageList.h"

namespace
{
const SettingsPageListStore<Form_Settings_Key> registration ("301", "Set/Jogging:Keyboard");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int sliderWidth = 150;
}

Form_Settings_Key::Form_Settings_Key (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Jogging:Keyboard/Jogging Keyboard")
{
    AddRows ({
        Row::Slider ("Set/Jogging:Keyboard/Speed", "jogSpeedKbd").Range (0.01, 1000000, 0.01, 1, 10000)
            .Convert (Unit::speed).DefaultFromRecord().AtLeast (0.01).Width (sliderWidth),
        Row::Slider ("Set/Jogging:Keyboard/PotCenter", "jogPotCenter").Range (1, 1023, 1, 1, 1023, 167)
            .RoundToEven().Width (sliderWidth)
            .After ([] (Form_SettingsBase& page, const Row&) {
                // The hook reads the centre back from the settings, so it depends on running after
                // the new value is stored. Both results come from one calibration and are written
                // together, which keeps them matched to each other and to the centre.
                auto& s = *page.GetSettings();
                const auto calibration = JogPotCalibration::ForCentre (s.jogPotCenter);
                s.jogPotCenterR0 = calibration.r0;
                s.jogPotCenterR1 = calibration.r1;
            }),
        Row::Slider ("Set/Jogging:Keyboard/Timeout", "jogTimeout").Range (1000, 30000, 1, 1000, 30000, 5000)
            .Units ("ms").RoundToEven().Width (sliderWidth),
    });
}

Form_Settings_Key::~Form_Settings_Key() = default;
