/*
 * Builds the settings page for the utility panels, the counters and the MIDI devices, entered in
 * the page list under "0209". Colours and check boxes are plain table rows. The two MIDI lists are
 * filled from the host's current devices each time they load, and the settings keep a device's
 * name rather than its position. Because an item id is just a position, storing asks the host
 * again and compares names before it writes.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceUtils.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"
#include "widgets/MyColorPicker.h"
#include "widgets/MyComboBox.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfaceUtils> registration ("0209", "Set/User Interface:Utilities");

constexpr int listWidth = 300;
// A list 300 wide leaves 20 before the debug box on the same line.
constexpr int debugOffsetX = 320;
using Row = SettingsRow;
using Names = juce::StringArray (SettingsDialogHost::*)();

/** A MIDI device list: the devices now, the stored name chosen (the last of
    equal names), or shown as the list's text when no device has it. */
Row::Load loadDevices (Names names)
{
    // The getter is captured by value, so the returned function stays usable after loadDevices has
    // ended.
    return [names] (Form_SettingsBase& page, const Row& row, MyBaseComp& widget) {
        auto& list = static_cast<MyComboBox&> (widget);
        const auto devices = (page.GetOwner()->GetHost().*names)();
        const auto stored = SettingsFieldRef (row.key, -1).GetText (*page.GetSettings());
        list.clear (juce::dontSendNotification);
        // 0 is no valid item id in a JUCE combo box, so it can stand for "not found".
        int chosen = 0;
        for (int i = 0; i < devices.size(); ++i)
        {
            // The id carries the index: the device at index 2 becomes item 1002.
            list.addItem (devices[i], Form_Settings_02UserInterfaceUtils::firstDeviceId + i);
            if (devices[i] == stored)
                chosen = Form_Settings_02UserInterfaceUtils::firstDeviceId + i;
        }
        list.SetSelectedId (chosen);
        // Shows the stored name although no item matches it; without a notification, showing it
        // does not count as a choice by the user.
        if (chosen == 0)
            list.setText (stored, juce::dontSendNotification);
    };
}

/** The chosen device's name, looked up again: a list that changed meanwhile stores nothing. */
Row::StoreInt storeDevice (Names names)
{
    return [names] (Form_SettingsBase& page, const Row& row, SettingsStruct& s, int id) {
        const SettingsFieldRef field (row.key, -1);
        // An id below 1000 names no device, and the stored name is emptied.
        if (id < Form_Settings_02UserInterfaceUtils::firstDeviceId)
        {
            field.SetText (s, {});
            return;
        }
        const auto devices = (page.GetOwner()->GetHost().*names)();
        // A juce::StringArray returns an empty string for an index past its end, so a list that
        // has become shorter is caught by the test below.
        const auto name = devices[id - Form_Settings_02UserInterfaceUtils::firstDeviceId];
        auto* list = page.Find<MyComboBox> (row.GetName());
        // The name at this index must still be the one on display. If B was chosen as item 1001
        // from A, B, C and A has since gone, index 1 now gives C, which differs from B, and the
        // old setting stays.
        if (name.isNotEmpty() && list != nullptr && name == list->getText())
            field.SetText (s, name);
    };
}

}

Form_Settings_02UserInterfaceUtils::Form_Settings_02UserInterfaceUtils (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Utilities")
{
    const char* enable = "Set/User Interface:Utilities/Enable";
    const char* embed = "Set/User Interface:Utilities/Embed";
    // In each MIDI row the load and the store function must get the same host getter, since the id
    // made by one is an index into the list read by the other.
    AddRows ({
        Row::Heading ("Set/User Interface:Utilities/Colors"),
        AppearanceRows::FindMatch ("Set/User Interface:Utilities/Find Match", SettingsColourScheme::MatchMiddlePanel),
        Row::Colour ("Set/User Interface:Utilities/Background", "uiMidColorBack").ColourOptions (true, true),
        Row::Colour ("Set/User Interface:Utilities/Text", "uiMidColorText").ColourOptions (true, false),
        Row::Colour ("Set/User Interface:Utilities/Button", "uiMidColorBtn").ColourOptions (true, false),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Utilities/Panels"),
        Row::CheckBox ("Set/User Interface:Utilities/Edit", "uiMidUseForEdit", embed).TickedWhen (Row::Ticked::one),
        Row::CheckBox ("Set/User Interface:Utilities/Camera", "uiMidUseForCam", embed).TickedWhen (Row::Ticked::one),
        Row::CheckBox ("Set/User Interface:Utilities/Log", "uiMidUseForLog", embed).TickedWhen (Row::Ticked::one),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Utilities/Counters"),
        Row::CheckBox ("Set/User Interface:Utilities/Limit", "uiCntLimit", enable).TickedWhen (Row::Ticked::one),
        Row::CheckBox ("Set/User Interface:Utilities/Input", "uiCntInput", enable).TickedWhen (Row::Ticked::one),
        Row::CheckBox ("Set/User Interface:Utilities/Jog", "uiCntJog", enable).TickedWhen (Row::Ticked::one),
        Row::CheckBox ("Set/User Interface:Utilities/Error & EStop", "uiCntErrEStp", enable).TickedWhen (Row::Ticked::one),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Utilities/Midi"),
        Row::ComboBox ("Set/User Interface:Utilities/Midi In", "midiIn").Width (listWidth)
            .CustomLoad (loadDevices (&SettingsDialogHost::GetMidiInputNames))
            .CustomStoreInt (storeDevice (&SettingsDialogHost::GetMidiInputNames)),
        Row::CheckBox ("", "midiInDbg", "Set/User Interface:Utilities/Debug").TickedWhen (Row::Ticked::one)
            .OnPreviousRow().OffsetX (debugOffsetX),
        Row::ComboBox ("Set/User Interface:Utilities/Midi Out", "midiOut").Width (listWidth)
            .CustomLoad (loadDevices (&SettingsDialogHost::GetMidiOutputNames))
            .CustomStoreInt (storeDevice (&SettingsDialogHost::GetMidiOutputNames)),
    });
}

Form_Settings_02UserInterfaceUtils::~Form_Settings_02UserInterfaceUtils() = default;
