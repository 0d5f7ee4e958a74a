/*
 * Describes the page as seven rows handed to the base class, with no event handling of its own.
 * The three pin rows share one settings key and differ in their index.
 */
#include "settingsdialog/pages/Form_Settings_THC.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_THC> registration ("45", "Set/THC");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;

// Limits and defaults are given separately for each unit, so inch mode offers a round -4 instead
// of -100 mm converted, about -3.94.
Row range (const char* captionKey, const char* key, double mmDefault, double inchDefault)
{
    return Row::Slider (captionKey, key).Range (-1000000, 1000000, 0.1, 1, 1000, mmDefault)
        .InchRange (-50000, 50000, 0.01, 0.1, 100, inchDefault).Convert (Unit::length).Width (120);
}
}

Form_Settings_THC::Form_Settings_THC (Form_Settings* owner) : Form_SettingsBase (owner, "Set/THC")
{
    namespace P = ProgramOptionsRows;
    // The speed's unit text is chosen here, while the page is being built.
    AddRows ({
        MachineRows::AxisList ("Set/THC/Axis", "thcAxis").Width (150),
        P::Pin ("Set/THC/Dec Pin", "thcPin", 0),
        P::Pin ("Set/THC/Inc Pin", "thcPin", 1).OnPreviousRow().OffsetX (200),
        P::Pin ("Set/THC/OK Pin", "thcPin", 2),
        range ("Set/THC/Range Min", "thcRangeMin", -100, -4),
        range ("Set/THC/Max", "thcRangeMax", 100, 4).OnPreviousRow().OffsetX (220),
        Row::Slider ("Set/THC/Speed", "thcSpeed").Range (0, 100, 0.1, 0.1, 100, 10).InchRange (0, 5, 0.01, 0.01, 10, 0.4)
            .Convert (Unit::length).Units (IsInchMode() ? "in/s" : "mm/s").Width (120),
    });
}

Form_Settings_THC::~Form_Settings_THC() = default;
