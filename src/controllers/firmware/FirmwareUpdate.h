#pragma once

#include "controllers/firmware/FirmwareImageSet.h"
#include "controllers/firmware/FirmwareReplyLayout.h"
#include "controllers/firmware/FirmwareUpdateHost.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

class DeviceLinkCls;

/** Writes new firmware into a controller of the maker's family on USB, on its
    own thread "Inst".

    The update serves the second-version controllers (sub-types 6 to 9) and the
    first-version one (sub-type 4), which it first brings to the second
    version. It checks the firmware file, disconnects the current controller,
    finds the device again in or out of its bootloader, asks the operator,
    sends the images in enciphered 256-byte blocks (FirmwareKeyTable), restarts
    the controller, checks that it comes back and hands a success flag and a
    message to the completion callback on the message thread. Every path ends
    with exactly one completion.

    Only one update runs at a time: the stored completion callback marks one in
    progress, Start refuses while it is set, and the destructor clears it. The
    callback owns the thread object and deletes it.

    A failed or stopped update leaves the controller either untouched or in its
    bootloader, where the next update finds it and goes on from there; the
    message tells the operator to try again. The file is checked before the
    controller is disconnected, so a missing or damaged file changes nothing. */
class FirmwareUpdate : public juce::Thread
{
public:
    using CompletionCallback = std::function<void (bool success, const juce::String& message, FirmwareUpdate* thread)>;

    /** The waits of the update, ms; the tests shorten them. */
    struct Timing
    {
        int reopenAttempts = 60;
        int reopenDelayMs = 1000;           ///< before each attempt to find the restarted device
        int settleMs = 10;                  ///< after a close or a disconnect
        int blockPauseMs = 1;
        int v1CompleteWaitMs = 1000;        ///< after the first version reports its image complete
        int v2TimeoutMs = 100;              ///< both USB time-outs of the second-version transfer
    };

    struct Setup
    {
        FirmwareUpdateHost* host = nullptr;
        juce::File firmwareFile;
        Timing timing;
    };

    /** Starts an update: false when one is in progress already (or no host is
        given), and nothing changes; otherwise stores the callback and the
        flag, starts the thread and returns true. With skipQuestion the operator
        is not asked before anything is written. */
    static bool Start (CompletionCallback callback, bool skipQuestion, const Setup& setup);
    /** True while an update's callback is stored. */
    static bool IsInProgress();
    /** Asks the running update to stop at its next step (shut-down); it still
        ends with its completion. */
    static void RequestStop();

    /** Clears the stored callback, which allows the next start. */
    ~FirmwareUpdate() override;

    void run() override;

    /** The first-version transfer at a location: 0 or a failure code. */
    int32_t TransferV1 (uint16_t vendorId, uint16_t productId, uint8_t bus, const uint8_t* portPath);
    /** The second-version transfer on an open link in its bootloader: 0 or a
        failure code. */
    int32_t TransferV2 (DeviceLinkCls* link);

    /** A code of the second-version transfer: the update was asked to stop. */
    static constexpr int32_t codeStopped = 99;

private:
    explicit FirmwareUpdate (const Setup& setup);

    struct Location
    {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        uint8_t bus = 0;
        uint8_t portPath[8] {};
    };

    /** The whole update but the final close and the completion; true on success. */
    bool update (juce::String& message);
    bool loadImages (juce::String& message);
    void takeOverController();
    bool openAtLocation (juce::String& message);
    bool identifyAndAsk (bool& v1, juce::String& message);
    bool bringToSecondVersion (juce::String& message);
    bool enterBootloader (juce::String& message);
    bool restartIntoFirmware (juce::String& message);
    bool checkIdentity (juce::String& message);

    DeviceLinkCls* openBootLink (int& subTypeFound);
    /** Waits for the restarted device: up to the attempts, one per delay. */
    DeviceLinkCls* reopen();
    void closeLink();
    /** Sends a plain request; -1 when it cannot be prepared, -2 when no valid
        reply came, else 0. */
    int exchange (DeviceLinkCls* link, int command, int arg1, int arg2, bool randomPayload);
    /** Waits, waking early when asked to stop; false when asked to stop. */
    bool pause (int ms);
    bool stopping() { return threadShouldExit(); }

    void fillRandom (uint8_t* bytes, int count);
    /** Fills the prepared data-block request with the enciphered block and its fields. */
    void buildBlock (DeviceLinkCls& link, const uint8_t* data, int count, bool last, const uint8_t* key, int place,
                     uint8_t addressCheck, bool secondVersion);
    void reopenV1 (DeviceLinkCls*& link, const Location& at);
    int32_t sendV1Blocks (DeviceLinkCls* link, int32_t code, uint32_t mixWord);
    int32_t v1Handshakes (DeviceLinkCls*& link, const Location& at, FirmwareReplyLayout::Handshake& first);
    int32_t v2Handshake (DeviceLinkCls& link, const uint8_t* identity, uint32_t& mixWord);
    int32_t sendV2Images (DeviceLinkCls& link, uint32_t mixWord);

    void finish (bool success, const juce::String& message);

    FirmwareUpdateHost& host;
    const juce::File firmwareFile;
    const Timing timing;
    FirmwareImageSet images;
    Location location;
    DeviceLinkCls* link = nullptr;
    /** Something has been sent that changes the controller (bootloader entry
        or the first-version start). */
    bool entered = false;
    juce::Random random;

    static juce::CriticalSection stateLock;
    static CompletionCallback completionCallback;
    static bool skipQuestion;
    static FirmwareUpdate* running;
};
