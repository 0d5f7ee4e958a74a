/*
 * Carries a controller's network settings between packet bytes, the dialog's fields and the device
 * link. The dialog reads once in its constructor, shows the result and keeps the fields' own
 * version of it as the reference for changes. OnOK gathers the fields, leaves when nothing
 * changed, has the set checked and only then writes it. The packet exchange is an interface, so
 * the dialog itself never touches the machine state or its lock.
 */
#include "windows/dialogs/Comp_ControllerParams.h"

#include "controllers/link/DeviceLinkCls.h"
#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"

#include <cstring>

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }
// Offsets count from the start of the whole packet, not of its payload. The MAC takes 21 to 26,
// and byte 27 is neither read nor written.
constexpr int offDhcp = 20, offMac = 21, offIp = 28, offMask = 32, offPort = 36;
constexpr int defaultPort = 4357;
constexpr int warningIcon = 2;

/** The address with its first number in the highest byte. */
uint32_t hostOrder (uint32_t v) noexcept
{
    return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
}
}

ControllerNetworkParams ControllerNetworkParams::FromPacket (const uint8_t* packet)
{
    ControllerNetworkParams p;
    p.dhcp = packet[offDhcp] != 0;
    for (int i = 0; i < 6; ++i)
        p.mac |= (uint64_t) packet[offMac + i] << (8 * i);
    p.ip = PacketBytes::GetU32 (packet, offIp);
    p.mask = PacketBytes::GetU32 (packet, offMask);
    p.port = PacketBytes::GetU32 (packet, offPort);
    return p;
}

// Writes only the bytes of the settings; the others stay as the caller left them, so the caller
// clears the packet first.
void ControllerNetworkParams::ToPacket (uint8_t* packet) const
{
    packet[offDhcp] = dhcp ? 1 : 0;
    for (int i = 0; i < 6; ++i)
        packet[offMac + i] = (uint8_t) (mac >> (8 * i));
    PacketBytes::PutU32 (packet, offIp, ip);
    PacketBytes::PutU32 (packet, offMask, mask);
    PacketBytes::PutU32 (packet, offPort, port);
}

juce::String ControllerNetworkParams::Check() const
{
    // An address has 48 bits but is held in 64, so anything above them is refused.
    if (mac == 0 || mac > 0xffffffffffffull)
        return tr ("DlgControllerParams/The MAC address is not valid.");
    // The group bit is the lowest bit of the first byte, and that byte is stored lowest, so bit 0
    // of the whole number is tested.
    if ((mac & 1u) != 0)
        return tr ("DlgControllerParams/The MAC address is a group address.");
    if (port < 1 || port > 65535)
        return tr ("DlgControllerParams/The port must be from 1 to 65535.");
    // With DHCP the address and mask are not checked, while the MAC and port above are checked in
    // both cases.
    if (dhcp)
        return {};
    const uint32_t m = hostOrder (mask), a = hostOrder (ip);
    const uint32_t hosts = ~m;
    if (m == 0 || (hosts & (hosts + 1)) != 0 || hosts < 3)
        return tr ("DlgControllerParams/The network mask is not valid.");
    const uint32_t first = a >> 24;
    if (a == 0 || first == 0 || first == 127 || first >= 224)
        return tr ("DlgControllerParams/The IP address is not a host address.");
    if ((a & hosts) == 0 || (a & hosts) == hosts)
        return tr ("DlgControllerParams/The IP address is the network's own or its broadcast address.");
    return {};
}

//==============================================================================
int GlobalControllerParamsLink::Exchange (int command, int arg1, int arg2, const uint8_t* payload, uint8_t* reply)
{
    auto& machine = MyGlobals.machineState;
    // The lock is held until the reply is copied, because request and reply are buffers of the
    // shared device object and another exchange could overwrite them.
    const juce::ScopedLock sl (machine.GetLock());
    auto* device = machine.GetDeviceLink();
    if (device == nullptr)
        return LinkProtocol::errNoLink;
    int r = DeviceLinkCls::PreparePacket (device, command, arg1, arg2);
    if (r != 0)
        return r;
    if (payload != nullptr)
        std::memcpy (device->request + LinkProtocol::offPayload, payload, LinkProtocol::payloadSize);
    r = DeviceLinkCls::TransferPacket (device);
    // The caller's buffer must hold packetSize bytes; after a failure it is left untouched.
    if (r == 0)
        std::memcpy (reply, device->reply, LinkProtocol::packetSize);
    return r;
}

void GlobalControllerParamsLink::ShowRefusal (const juce::String& title, const juce::String& text)
{
    MyGlobals.PostMessageBox (warningIcon, title, text);
}

//==============================================================================
Comp_ControllerParams::Comp_ControllerParams (ControllerParamsLink& l) : Comp_WithButtons (false, false), link (l)
{
    setName ("Controller Parameters");
    SetTitle (tr ("DlgControllerParams/Controller Parameters"));
    dhcp.SetCaption (tr ("DlgControllerParams/DHCP") + ":");
    dhcp.AddButton ({}, false, false, 80);
    ip.SetCaption (tr ("DlgControllerParams/IP") + ":");
    mask.SetCaption (tr ("DlgControllerParams/Mask") + ":");
    port.SetCaption (tr ("DlgControllerParams/Port") + ":");
    port.SetRange (1, 65535, 1, 1, 1000, defaultPort);
    port.preferredWidth = 110;
    mac.SetCaption (tr ("DlgControllerParams/MAC") + ":");
    for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &dhcp, &ip, &mask, &port, &mac })
        w->SetListener (this);
    addAndMakeVisible (dhcp);
    addAndMakeVisible (ip);
    addAndMakeVisible (mask);
    addAndMakeVisible (port);
    addAndMakeVisible (mac);

    uint8_t reply[LinkProtocol::packetSize] {};
    read = link.Exchange (commandRead, 0, 0, nullptr, reply) == 0;
    atOpen = read ? ControllerNetworkParams::FromPacket (reply) : ControllerNetworkParams();
    show (atOpen);
    // Comparing with the raw packet values instead could make an untouched dialog look edited, and
    // OK would then send it.
    atOpen = GetFields();   // as the widgets hold it (the port clamped)
    enableFields (read);
    // The port is not in enableFields' list, so enabling the other fields never opens it for
    // editing.
    port.setEnabled (false);
    setSize (280, 245);
}

void Comp_ControllerParams::show (const ControllerNetworkParams& p)
{
    dhcp.SetToggleState (0, p.dhcp);
    ip.SetAddress (p.ip);
    mask.SetAddress (p.mask);
    port.SetValue ((double) p.port);
    mac.SetAddress (p.mac);
}

void Comp_ControllerParams::enableFields (bool on)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &dhcp, &ip, &mask, &mac })
        c->setEnabled (on);
    GetOkButton().setEnabled (on);
}

ControllerNetworkParams Comp_ControllerParams::GetFields() const
{
    ControllerNetworkParams p;
    p.dhcp = dhcp.GetToggleState (0) == 1;
    p.ip = ip.GetAddress();
    p.mask = mask.GetAddress();
    p.port = (uint32_t) port.GetValueInt();
    p.mac = mac.GetAddress();
    return p;
}

void Comp_ControllerParams::OnOK()
{
    lastRefusal.clear();
    // Return reaches OnOK even while the OK button is disabled.
    if (! read)
    {
        lastRefusal = tr ("DlgControllerParams/The parameters could not be read from the controller.");
        return;
    }
    const ControllerNetworkParams p = GetFields();
    if (p == atOpen)
        return;
    lastRefusal = p.Check();
    if (lastRefusal.isNotEmpty())
    {
        link.ShowRefusal (GetTitle(), lastRefusal);
        // A refused set can be corrected in place, since the fields still hold what was entered.
        KeepOpenAfterOk();
        return;
    }
    // Built as a whole packet so that ToPacket's offsets fit, then passed on from offPayload,
    // where Exchange expects the payload to begin.
    uint8_t request[LinkProtocol::packetSize] {};
    p.ToPacket (request);
    uint8_t reply[LinkProtocol::packetSize] {};
    if (link.Exchange (commandWrite, 0, 1, request + LinkProtocol::offPayload, reply) == 0)
        show (ControllerNetworkParams::FromPacket (reply));
    else
        enableFields (false);
    GetOkButton().setEnabled (false);
}

void Comp_ControllerParams::ResizedContent (juce::Rectangle<int>& area)
{
    int y = area.getY() + 8;
    for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &dhcp, &ip, &mask, &port, &mac })
    {
        // The list holds MyBaseComp pointers, while setBounds belongs to juce::Component, hence
        // the cross cast. It finds a component for all five, as each was added as a child.
        auto* c = dynamic_cast<juce::Component*> (w);
        const int width = w->preferredWidth > 0 ? w->preferredWidth : 205;
        c->setBounds (area.getX() + 60, y, width, w->preferredHeight);
        y += w->preferredHeight + 11;
    }
}
