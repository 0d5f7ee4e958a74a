#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class ControllerListCls;
struct UsbDeviceInfo;

/** Finds the maker's controllers on the local network: the thread "NetEnum"
    sends the protocol's identity request as a UDP datagram every few hundred
    milliseconds, collects the answers and hands every answering controller
    to the controller list, which keeps the entry only while it is refreshed.

    The request goes to the limited broadcast address unless SetTargets names
    other addresses (the tests name loopback ones, so that nothing leaves the
    machine). An answer counts only in the protocol's form (512 bytes, the
    acknowledge mark, the command echo, this cycle's sequence number, the
    checksum) from the address its payload names; a malformed answer or one
    from another sender is dropped and reported in the log (at the 1st, 2nd,
    4th, 8th, ... one). Requests of other programs (and the own broadcast
    that comes back) are ignored. */
class NetEnumCls : private juce::Thread
{
public:
    static constexpr int packetSize = 512;
    static constexpr int pauseMs = 250;
    static constexpr int waitMs = 100;
    static constexpr int stopTimeoutMs = 5000;

    NetEnumCls();
    ~NetEnumCls() override;

    /** Where the request goes; the limited broadcast address by default. Only
        while the thread is not running. */
    void SetTargets (const juce::StringArray& addresses);
    juce::StringArray GetTargets() const;

    /** Starts the thread (true; when it runs already nothing changes).
        adapterAddress: the local interface to bind to, first number in the
        lowest byte; 0 binds to every interface. */
    bool Start (int32_t port, int32_t adapterAddress, ControllerListCls* owner);
    /** Asks the thread to stop and waits for it (never kills it). */
    void Stop();
    bool IsRunning() const;

    /** Answers dropped as malformed or foreign since construction. */
    int GetDroppedAnswers() const noexcept { return dropped.load(); }
    /** Cycles whose request was sent. */
    int GetCycles() const noexcept { return cycles.load(); }

    /** The request of one cycle. */
    static void BuildRequest (uint8_t* request, uint8_t sequence);
    /** Why an answer is not accepted: empty when it is, "late" for an answer
        of an earlier cycle; any other text names the fault. */
    static juce::String CheckAnswer (const uint8_t* data, int length, uint8_t sequence);
    /** The entry of an accepted answer; false for a model outside 6 to 9. */
    static bool ReadAnswer (const uint8_t* reply, UsbDeviceInfo& entry);

private:
    void run() override;
    /** One cycle after the pause; false when the socket failed. */
    bool cycle (juce::DatagramSocket& socket, uint8_t sequence);
    void handleDatagram (const uint8_t* data, int length, uint8_t sequence, const juce::String& sender);
    void drop (const juce::String& reason, const juce::String& sender);

    int32_t adapterAddress = 0;
    int32_t port = 0;
    std::atomic<ControllerListCls*> owner { nullptr };
    juce::StringArray targets;
    mutable juce::CriticalSection targetLock;
    uint8_t request[packetSize] {};
    std::atomic<int> dropped { 0 };
    std::atomic<int> cycles { 0 };
};
