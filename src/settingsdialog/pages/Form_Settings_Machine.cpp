/*
 * Builds the machine page from a list of machine types and a set of spindle sliders. The type list
 * comes from a static method, so other code can use it without creating the page. The rows need no
 * hooks, since no field here is derived from another.
 */
#include "settingsdialog/pages/Form_Settings_Machine.h"

#include "settingsdialog/SettingsPageList.h"

namespace
{
const SettingsPageListStore<Form_Settings_Machine> registration ("55", "Set/Machine Info");
constexpr int sliderWidth = 120;
}

// Builds the list afresh on each call. The id is what the settings keep, so entries may change
// place freely, but changing an id would detach settings already saved with it.
std::vector<SettingsRow::Choice> Form_Settings_Machine::MachineTypes()
{
    // Variants are numbered in hundreds above their general kind: Mill is 2000, with 2100 and 2200
    // for its two forms, and EDM is 10000, with 10100 and 10200.
    return { { "CNC", 1 },          { "Router", 1000 },       { "Mill", 2000 },         { "Horizontal mill", 2100 },
             { "Vertical mill", 2200 }, { "Lathe", 3000 },    { "Plasma", 4000 },       { "Laser", 5000 },
             { "Water Jet", 6000 }, { "Plotter", 7000 },      { "Printer3D", 8000 },    { "Foam Cutter", 9000 },
             { "EDM", 10000 },      { "Wire EDM", 10100 },    { "Sinker EDM", 10200 },  { "Robot", 11000 },
             { "Pick'n'Place", 12000 }, { "Other", 999999 } };
}

Form_Settings_Machine::Form_Settings_Machine (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Machine Info")
{
    using Row = SettingsRow;
    using Unit = SettingsRow::Unit;
    // The type names are plain text and not translation keys, hence Untranslated. The two
    // adjustments run from 10 to 200 percent in whole numbers with 100 as default, so neither can
    // be set to zero.
    AddRows ({
        Row::ComboBox ("Set/Machine/Machine Type", "machineType", MachineTypes()).Untranslated(),
        Row::Separator(),
        Row::Slider ("Set/Machine/Spindle Min", "fsSpindleMin").Range (0, 1000000, 0.1, 100, 10000, 0).Units ("rpm").Width (sliderWidth),
        Row::Slider ("Set/Machine/Spindle Max", "fsSpindleMax").Range (0, 1000000, 0.1, 100, 10000, 24000).Units ("rpm").Width (sliderWidth),
        Row::Slider ("Set/Machine/Spindle Power", "fsSpindlePow").Range (0, 1000, 0.01, 0.1, 100, 0).Convert (Unit::power).Width (sliderWidth),
        Row::Slider ("Set/Machine/Spindle Torque", "fsSpindleTor").Range (0, 1000, 0.01, 0.1, 100, 0).Convert (Unit::torque).Width (sliderWidth),
        Row::Separator(),
        Row::Heading ("Set/Machine/Adjustment"),
        Row::Slider ("Set/Machine/Spindle", "fsSpindleAdj").Range (10, 200, 1, 1, 200, 100).Units ("%").RoundToInt().Width (sliderWidth),
        Row::Slider ("Set/Machine/Load", "fsLoadAdj").Range (10, 200, 1, 1, 200, 100).Units ("%").RoundToInt().Width (sliderWidth),
    });
}

Form_Settings_Machine::~Form_Settings_Machine() = default;
