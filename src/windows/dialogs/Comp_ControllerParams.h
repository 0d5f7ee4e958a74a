#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyIPComponent.h"
#include "widgets/MyMACComponent.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cstdint>

/** The network settings kept in a controller of the maker's family. */
struct ControllerNetworkParams
{
    bool dhcp = false;
    uint64_t mac = 0;       ///< first byte of the address in the lowest byte
    uint32_t ip = 0;        ///< first number of the address in the lowest byte
    uint32_t mask = 0;      ///< as ip
    uint32_t port = 0;

    /** The block at bytes 20 to 39 of a packet: DHCP flag at 20, the MAC at
        21 to 26, the address at 28 to 31, the mask at 32 to 35 and the port
        (32 bits, little-endian) at 36 to 39. */
    static ControllerNetworkParams FromPacket (const uint8_t* packet);
    void ToPacket (uint8_t* packet) const;

    /** Empty when the settings may be sent; otherwise why not (translated).
        Checked: a MAC that is not zero and not a group address; without
        DHCP, a mask of leading ones that leaves room for hosts and an address
        that is a host of it (not 0.0.0.0, loopback, multicast or the
        network's own or broadcast address); a port from 1 to 65535. */
    juce::String Check() const;

    bool operator== (const ControllerNetworkParams& o) const noexcept
    {
        return dhcp == o.dhcp && mac == o.mac && ip == o.ip && mask == o.mask && port == o.port;
    }
};

/** The controller's packet exchange as the dialog uses it. */
class ControllerParamsLink
{
public:
    virtual ~ControllerParamsLink() = default;
    /** Sends command with its arguments, the request's bytes from 8 on taken
        from payload when given (504 bytes); on acknowledgement (0) the whole
        reply is in reply (512 bytes). A negative answer: no link or no valid
        reply. */
    virtual int Exchange (int command, int arg1, int arg2, const uint8_t* payload, uint8_t* reply) = 0;
    /** Tells the operator why the settings were not sent. */
    virtual void ShowRefusal (const juce::String& title, const juce::String& text) = 0;
};

/** The current controller's link, under the machine state's lock. */
class GlobalControllerParamsLink final : public ControllerParamsLink
{
public:
    int Exchange (int command, int arg1, int arg2, const uint8_t* payload, uint8_t* reply) override;
    void ShowRefusal (const juce::String& title, const juce::String& text) override;
};

/** Reads the controller's network settings (command 1) when it opens and
    sends the edited ones back (command 2) on OK.

    Without a link, or when the controller did not answer the read, every
    field and OK are disabled and nothing can ever be sent: values that were
    never read (address 0.0.0.0, zeros) never reach the controller. Before
    sending, the settings are checked (ControllerNetworkParams::Check); a
    refused set is explained in a message and the dialog stays open. OK with
    nothing changed sends nothing. The port is shown and never edited.
    Message thread; each exchange waits for the controller. */
class Comp_ControllerParams final : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    explicit Comp_ControllerParams (ControllerParamsLink& link);

    void OnOK() override;
    void ResizedContent (juce::Rectangle<int>& area) override;

    bool WasRead() const noexcept { return read; }
    /** What the fields show. */
    ControllerNetworkParams GetFields() const;
    /** Why the last OK sent nothing; empty after a send. */
    const juce::String& GetLastRefusal() const noexcept { return lastRefusal; }

    MyRadioButton dhcp;
    MyIPComponent ip, mask;
    MySlider port;
    MyMACComponent mac;

    static constexpr int commandRead = 1, commandWrite = 2;

private:
    void show (const ControllerNetworkParams& p);
    void enableFields (bool on);

    ControllerParamsLink& link;
    bool read = false;
    ControllerNetworkParams atOpen;
    juce::String lastRefusal;
};
