/*
 * Lets the user pick how controllers are connected, scan for them and choose the primary one. The
 * USB and network boxes start a new scan when changed; selecting a list entry fills the detail
 * fields, and double-clicking one writes it to the settings as the primary controller. The detail
 * fields are display only and are shown or hidden to suit the kind of controller. The constructor
 * creates these widgets before it starts the automatic refresh, because showDetails uses them
 * without checking that they exist.
 */
#include "settingsdialog/pages/Form_Settings_Connection.h"

#include "controllers/discovery/ControllerListCls.h"
#include "controllers/discovery/UsbDeviceInfo.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsPageList.h"
#include "core/AppServices.h"
#include "widgets/MyIPComponent.h"
#include "widgets/MyMACComponent.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MyTextEditor.h"

namespace
{
const SettingsPageListStore<Form_Settings_Connection> registration ("01", "Set/Connection");

using Row = SettingsRow;
constexpr int textWidth = 400;
constexpr int safeModeOffsetX = 310, safeModeWidth = 200;
constexpr uint32_t defaultMask = 0x00ffffff;   // 255.255.255.0, first octet in the lowest byte
constexpr double poKeysCycleTime = 0.001;      // s

void rescan (Form_SettingsBase& page, const Row&)
{
    // The cast holds because the rows that use this function belong to this page.
    static_cast<Form_Settings_Connection&> (page).Rescan();
}
}

Form_Settings_Connection::Form_Settings_Connection (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Connection")
{
    // The primary controller row has a null key, so it is tied to no settings field; ShowPrimary
    // finds it by its id and fills it.
    AddRows ({
        Row::CheckBox ("Set/Connection/Connection", "connectionTypeUSB", "Set/Connection/USB")
            .TickedWhen (Row::Ticked::one).After (rescan),
        Row::CheckBox ("", "connectionSafemode", "Set/Connection/Safe Mode").TickedWhen (Row::Ticked::one)
            .OnPreviousRow().OffsetX (safeModeOffsetX).Width (safeModeWidth),
        Row::CheckBox ("", "connectionTypeNetwork", "Set/Connection/Network").TickedWhen (Row::Ticked::one).After (rescan),
        Row::IPAddress ("Set/Connection/Adapter IP", "connectionAdapterIP"),
        Row::Separator(),
        Row::Text ("Set/Connection/Primary Controller", nullptr).Id ("primary").Width (textWidth).Disabled(),
        Row::Separator(),
    });

    auto& host = owner->GetHost();
    scanList = std::make_unique<MyControllerScan> (host.CreateControllerScanSource(), host.GetControllerScanMachine());
    scanList->preferredWidth = textWidth;
    scanList->SetCaption ({});
    // From here on the list reports selections and double clicks to this page.
    scanList->SetScanListener (this);
    addAndMakeVisible (*scanList);

    // These rows start hidden and disabled, and showDetails decides which of them appear.
    AddRows ({
        Row::Text ("Set/Connection/Info", nullptr).Id ("info").Width (textWidth).Disabled().Hidden(),
        Row::Text ("Set/Connection/Path", nullptr).Id ("path").Width (textWidth).Disabled().Hidden(),
        Row::IPAddress ("Set/Connection/IP", nullptr).Id ("ip").Disabled().Hidden(),
        Row::IPAddress ("Set/Connection/Mask", nullptr).Id ("mask").Disabled().Hidden(),
    });
    // The MAC address is shown, never stored.
    macDisplay = std::make_unique<MyMACComponent>();
    macDisplay->SetCaption (Corvantix::Translate ("Set/Connection/MAC") + ":");
    macDisplay->setEnabled (false);
    addChildComponent (*macDisplay);
    AddRow (Row::CheckBox ("Set/Connection/DHCP", nullptr).Id ("dhcp").Disabled().Hidden());

    // Comes after the last detail widget has been created, and sets the state for "nothing
    // selected".
    showDetails (nullptr);
    ShowPrimary();
    scanList->SetAutoRefresh (true);
}

Form_Settings_Connection::~Form_Settings_Connection()
{
    // The list outlives this destructor body, so it is detached first and cannot call back into a
    // page that is being destroyed.
    scanList->SetScanListener (nullptr);
}

void Form_Settings_Connection::Rescan()
{
    const auto& s = *GetSettings();
    // The boxes store integers and any value other than 0 counts as ticked. The scan reads the
    // settings, not the widgets, so a box has to be stored before its rescan.
    scanList->Scan (s.connectionTypeUSB != 0, s.connectionTypeNetwork != 0);
}

void Form_Settings_Connection::ShowPrimary()
{
    const auto& s = *GetSettings();
    if (auto* primary = Find<MyTextEditor> ("primary"))
        primary->SetText (ControllerListCls::FormatControllerDescription (s.connectionPrimaryDevice, s.connectionPrimarySerial,
                                                                          (uint32_t) s.connectionPrimaryIP, true));
}

void Form_Settings_Connection::showDetails (const ControllerScanSource::Entry* entry)
{
    auto* info = Find<MyTextEditor> ("info");
    auto* path = Find<MyTextEditor> ("path");
    auto* ip = Find<MyIPComponent> ("ip");
    auto* mask = Find<MyIPComponent> ("mask");
    auto* dhcp = Find<MyRadioButton> ("dhcp");
    // Kind 0 stands for no entry. The branches below that read entry run just when the kind
    // matches one of the constants, which relies on none of those being 0.
    const int kind = entry != nullptr ? entry->kind : 0;
    const auto version = entry != nullptr && entry->firmware != 0 ? "Version: " + juce::String (entry->firmware) : juce::String();

    const bool usb = kind == UsbDeviceInfo::kindUsb || kind == UsbDeviceInfo::kindPoKeysUsb;
    const bool makersNetwork = kind == UsbDeviceInfo::kindNetwork;
    const bool poKeysNetwork = kind == UsbDeviceInfo::kindPoKeysNetwork;

    // The speed is added only to a known version: with firmware 0 a USB controller shows an empty
    // text, not the speed alone.
    info->SetText (usb ? (version.isEmpty() ? juce::String() : version + ", Speed: " + entry->usbSpeed)
                       : (makersNetwork || poKeysNetwork ? version : juce::String()));
    info->setVisible (usb || makersNetwork || poKeysNetwork);
    path->SetText (usb || poKeysNetwork ? entry->description : juce::String());
    path->setVisible (usb || poKeysNetwork);

    // Other kinds, and no selection, reset these fields, so they do not keep the values of the
    // controller shown before.
    ip->SetAddress (makersNetwork ? entry->ip : 0u);
    mask->SetAddress (makersNetwork ? entry->mask : defaultMask);
    macDisplay->SetAddress (makersNetwork ? entry->mac : 0u);
    dhcp->SetToggleState (0, makersNetwork && entry->dhcp);
    for (juce::Component* c : { (juce::Component*) ip, (juce::Component*) mask, (juce::Component*) macDisplay.get(),
                                (juce::Component*) dhcp })
        c->setVisible (makersNetwork);
    // Showing and hiding fields changes the space they need, so the layout is worked out again
    // last.
    UpdateLayout();
}

void Form_Settings_Connection::ControllerSelected (MyControllerScan*, const ControllerScanSource::Entry* entry)
{
    Guarded ("controller details", [this, entry] { showDetails (entry); });
}

void Form_Settings_Connection::ControllerDoubleClicked (MyControllerScan*, const ControllerScanSource::Entry* entry)
{
    if (entry == nullptr)
        return;
    // The generation test covers the plain USB and network kinds; the two PoKeys kinds pass
    // without it.
    const int kind = entry->kind;
    // Older generations and boot loaders cannot become the primary controller.
    if ((kind == UsbDeviceInfo::kindUsb || kind == UsbDeviceInfo::kindNetwork) && ! IsCurrentGeneration (entry->model))
        return;
    // Copied by value, so the step below does not depend on the scan list keeping the entry.
    const auto chosen = *entry;
    Guarded ("primary controller", [this, chosen] {
        auto& s = *GetSettings();
        const bool network = chosen.kind == UsbDeviceInfo::kindNetwork || chosen.kind == UsbDeviceInfo::kindPoKeysNetwork;
        // A USB controller sets the address and the port to 0, so those of an earlier network
        // controller do not linger.
        s.connectionPrimaryIP = network ? (int32_t) chosen.ip : 0;
        s.connectionPrimaryPort = network ? chosen.port : 0;
        // A PoKeys controller brings its own cycle time of 1 ms; the other kinds leave the setting
        // as it is.
        if (chosen.kind == UsbDeviceInfo::kindPoKeysUsb || chosen.kind == UsbDeviceInfo::kindPoKeysNetwork)
            s.cycleTime = poKeysCycleTime;
        // The kind goes in the upper 16 bits and the model in the lower: kind 2 with model 0x0105
        // gives 0x00020105. The mask keeps a larger model number from spilling into the kind.
        s.connectionPrimaryDevice = (int32_t) (((uint32_t) chosen.kind << 16) | ((uint32_t) chosen.model & 0xffffu));
        s.connectionPrimarySerial = chosen.serial;
        SettingsFieldRef ("connectionPrimaryIdent", -1).SetText (s, chosen.description);
        // Reads the device, serial number and address back from the settings, so it has to follow
        // the writes above.
        ShowPrimary();
    });
}
