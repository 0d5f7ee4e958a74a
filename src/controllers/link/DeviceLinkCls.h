#pragma once

#include "controllers/link/LinkProtocol.h"
#include "controllers/link/NetLinkSocket.h"
#include "controllers/link/UsbLinkHandle.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** The connection to one controller of the maker's family over USB, UDP or
    TCP, and the request/reply protocol spoken over it.

    Every exchange is one 512-byte request answered by one reply. The link
    stamps a sequence number and a header checksum on the request, sends it
    again when the device refuses it or no valid answer comes, and takes as
    the answer only a reply that carries the request's own sequence number
    and a correct checksum: a late or repeated reply to an earlier request is
    read past, never taken. A resent request keeps its sequence number, so
    the device recognises a repeat and answers "duplicate" instead of
    executing it twice. On top of the exchange there is one function per
    controller command (DeviceLinkCommands.cpp); each fills the request's
    payload and files the reply's payload into the link's blocks.

    A link is a record owned by whoever opened it (OpenLink, OpenBootLink) and
    released with CloseLink. It has no lock of its own: one exchange at a time,
    serialised by its user (the controller lock for the controller's calls).
    The counters are atomics, and the last status block is copied out under a
    small lock of its own, so a report on another thread can read them while
    the link runs.

    The functions take the link first and answer the protocol's result codes
    (LinkProtocol: 0 acknowledged, 1 duplicate, negative failures). */
class DeviceLinkCls
{
public:
    DeviceLinkCls() = default;
    DeviceLinkCls (const DeviceLinkCls&) = delete;
    DeviceLinkCls& operator= (const DeviceLinkCls&) = delete;

    //==============================================================================
    // Transport and identity

    std::unique_ptr<UsbLinkHandle> usb;         ///< the transport of a USB link
    std::unique_ptr<NetLinkSocket> net;         ///< the transport of a network link

    int32_t Type = 0;                           ///< 1 USB, 2 UDP, 3 TCP
    int32_t SubType = 0;                        ///< device model type, 4 to 9
    int32_t Serial = 0;                         ///< -1 while any device was asked for and none is identified
    int32_t VersionMain = 0;
    int32_t VersionBoot = 0;

    uint8_t bootloader = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t busNumber = 0;
    uint8_t portPath[8] {};

    uint8_t identity[LinkProtocol::identitySize] {};

    //==============================================================================
    // The exchange

    uint8_t sequence = 0;                       ///< of the last request
    int32_t outLength = LinkProtocol::packetSize;
    uint8_t request[LinkProtocol::packetSize] {};
    int32_t inLength = LinkProtocol::packetSize;
    uint8_t reply[LinkProtocol::packetSize] {};
    int32_t RequestTimeout = 10;                ///< USB write time-out, ms
    int32_t ResponseTimeout = 10;               ///< USB read time-out, ms
    /** How long each of a network exchange's twelve receive attempts per send
        waits for a reply, ms. */
    int32_t NetReplyTimeout = 100;

    std::atomic<int32_t> CommCnt { 0 };         ///< exchanges that got an answer
    std::atomic<int32_t> RetriesSendCnt { 0 };
    std::atomic<int32_t> RetriesReadCnt { 0 };
    std::atomic<int32_t> ErrorTransferCnt { 0 };
    std::atomic<int32_t> DuplicateCnt { 0 };
    /** Replies that could not be used: a reply of the wrong length (read
        past, the exchange reads on) or a status with a free-slot count the
        device cannot have (which ends the exchange). */
    std::atomic<int32_t> MalformedCnt { 0 };

    //==============================================================================
    // Reply blocks

    uint8_t statusA[LinkProtocol::statusSize] {};   ///< last status; word 0 is the free slot count
    uint8_t setup[LinkProtocol::setupSize] {};      ///< word 0 is the step-timer frequency
    uint8_t statusBFlag = 0;                        ///< status block B holds a fresh second status
    /** The last second status: reply id, data length, element size and up
        to 480 data bytes, so it keeps the reply's whole payload. */
    uint8_t statusB[LinkProtocol::payloadSize] {};

    /** Copies status block A for a reader on another thread. */
    void CopyStatusA (uint8_t* out) const;
    /** The free command slots of the last status. */
    int GetFreeSlots() const noexcept;
    /** The step-timer frequency of the setup block, Hz. */
    uint32_t GetTimerFrequency() const noexcept;

    //==============================================================================
    // Link functions

    /** Clears the request and writes its header: -5 for a null link, -2 for a
        command of 256 or more (the request stays as it was), else 0. */
    static int PreparePacket (DeviceLinkCls* link, int command, int arg1, int arg2);
    /** One exchange by link type: 0 acknowledged, 1 duplicate, negative failures. */
    static int TransferPacket (DeviceLinkCls* link);
    /** For a command after which the device restarts: over USB the packet is
        written four times and nothing is read (-10); over the network the same
        as TransferPacket. */
    static int SendPacketNoReply (DeviceLinkCls* link);
    static int UsbTransfer (DeviceLinkCls* link);
    static int NetTransfer (DeviceLinkCls* link);

    /** Opens and identifies a device: type 1 USB (ip and port unused), 2 UDP,
        3 TCP; serial -1 accepts any device. usbBackend null uses libusb. */
    static DeviceLinkCls* OpenLink (int type, int32_t serial, int32_t ip, int32_t port,
                                    UsbBackend* usbBackend = nullptr);
    /** Opens a USB device by ids and location, also in its bootloader;
        subTypeFound gets the sub-type of the device found, also when it then
        cannot be opened (0 when none). A port path of
        all zeros takes the first match. */
    static DeviceLinkCls* OpenBootLink (uint16_t vendor, uint16_t product, uint8_t bus, const uint8_t* portPath,
                                        int& subTypeFound, UsbBackend* usbBackend = nullptr);
    /** The 16-bit serial number of a sub-type 4 device from bytes 3 to 9 of
        its raw configuration string (at least 10 bytes). */
    static int32_t BootSerialOf (const uint8_t* raw) noexcept;
    /** Closes the transport and frees the link; null is ignored. */
    static void CloseLink (DeviceLinkCls* link);

    //==============================================================================
    // Command functions (DeviceLinkCommands.cpp). "Follow-up": on 0 the status
    // reply is filed into status block A and, when the device holds a second
    // status, that is fetched at once into block B.

    static int ReadIdentity (DeviceLinkCls* link);
    static int ReadStatus (DeviceLinkCls* link);
    static int ReadStatusB (DeviceLinkCls* link);
    static int ReadSetup (DeviceLinkCls* link);
    static int ReadFullIdentity (DeviceLinkCls* link);
    static int SetEStop (DeviceLinkCls* link, bool on);
    static int ResetController (DeviceLinkCls* link);
    /** wait: the device waits at this marker (argument 1 is 0x8000 without). */
    static int SendSync (DeviceLinkCls* link, int32_t index, int32_t line, bool wait);
    static int SendBegin (DeviceLinkCls* link, int32_t index, int32_t line, int32_t startParam);
    static int SendAbort (DeviceLinkCls* link);
    static int SendMoveBatch (DeviceLinkCls* link, const uint8_t* batch);
    /** steps: nine step deltas; backlash: nine values or null. */
    static int SendMove (DeviceLinkCls* link, int32_t index, int32_t line, uint8_t flags, float velocity,
                         float acceleration, int32_t stepPeriod, const int32_t* steps, const int16_t* backlash,
                         int32_t largestSteps);
    static int SendSetPosition (DeviceLinkCls* link, int32_t index, int32_t line, int32_t mask, const int32_t* steps);
    static int SendProbe (DeviceLinkCls* link, int32_t index, int32_t line, int32_t mode);
    static int SendDelay (DeviceLinkCls* link, int32_t index, int32_t line, double seconds);
    static int SendSpindle (DeviceLinkCls* link, int32_t index, int32_t line, int32_t direction, float speed,
                            float ratio, double frequencyHz, double dutyPercent, bool variant);
    static int SendSpindleCmd (DeviceLinkCls* link, int32_t index, int32_t line, int32_t direction, float speed,
                               float ratio, double frequencyHz, double dutyPercent, bool variant);
    static int SendMist (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant);
    static int SendFlood (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant);
    static int SendOutput (DeviceLinkCls* link, int32_t index, int32_t line, int32_t output, int32_t state, bool variant);
    static int SendPWM (DeviceLinkCls* link, int32_t index, int32_t line, int32_t output, double frequencyHz,
                        double dutyPercent, bool variant);
    static int SendMotorsEnable (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant);
    static int SendLimitsEnable (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant);
    static int SendExtOut (DeviceLinkCls* link, int32_t index, int32_t line, int32_t port, int32_t mode,
                           const uint8_t* data, uint32_t length, int32_t replyIndex, int32_t replyLength);
    static int SendSerial (DeviceLinkCls* link, int32_t index, int32_t line, int32_t port, const uint8_t* data,
                           uint32_t length, int32_t replyIndex, int32_t replyLength);
    static int SendI2C (DeviceLinkCls* link, int32_t index, int32_t line, int32_t address, const uint8_t* data,
                        uint32_t length, int32_t replyIndex, int32_t replyLength);
    static int SendOption (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, float value, int32_t byteArg);
    static int SendProbeTrigger (DeviceLinkCls* link);
    static int SendTHCTrigger (DeviceLinkCls* link, int32_t first, int32_t second);
    static int SendNetParams (DeviceLinkCls* link, bool dhcp, const uint8_t* mac, int32_t ip, int32_t mask, int32_t port);
    /** payload: the record's bytes from request offset 8 on (up to 504). */
    static int SendSetupRecord (DeviceLinkCls* link, int record, const uint8_t* payload, int length);

private:
    enum class Verdict
    {
        accepted,
        duplicate,
        refused,        ///< send the request again
        ignored         ///< not this request's answer, not whole, or an unknown status: read on
    };

    /** Writes the next sequence number and the checksum. */
    void stamp() noexcept;
    /** Judges a reply of length bytes in the reply buffer. */
    Verdict judge (int length);
    /** Counts an answered exchange. */
    int answered (Verdict v, int extraWrites, int extraReads);
    int followUp (int result);
    int exchangeWithStatus();
    /** A command whose payload is index and line only, with argument 2. */
    static int sendSwitch (DeviceLinkCls* link, int command, int32_t index, int32_t line, int32_t arg2);
    static bool motionAllowed (const DeviceLinkCls* link) noexcept;

    mutable juce::SpinLock statusLock;
};
