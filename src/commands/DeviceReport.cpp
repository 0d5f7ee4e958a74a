/*
 * Builds the text lines that describe the controller link for the exported device log.
 * AddDeviceReport takes the machine state's lock within a time limit, fetches the current link and
 * passes it to AddLinkReport, which writes one heading and then one padded row per value. Values
 * come from the link's own fields and from a local copy of its status block A. The helpers above
 * them only format text or wait for the lock.
 */
#include "commands/DeviceReport.h"

#include "controllers/MachineStateCls.h"
#include "controllers/link/DeviceLinkCls.h"
#include "controllers/link/PacketBytes.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int labelWidth = 20;
constexpr int offMac = 13;
constexpr int offIp = 20;
constexpr int eventCounterOffset = 52 * 4;     // the 53rd to 56th words of status block A

juce::String label (const char* name)
{
    // Pads to a fixed column so the values line up: "  ErrorTransferCnt:" is 19 characters and
    // gets one space. A longer name would push its value out of the column.
    return (juce::String ("  ") + name + ":").paddedRight (' ', labelWidth);
}

juce::String hex4 (uint16_t v)
{
    // Leading zeros keep four digits: 0x4d8 gives "04d8".
    return juce::String::toHexString ((int) v).toLowerCase().paddedLeft ('0', 4);
}

juce::String describeLink (const DeviceLinkCls& link)
{
    using namespace LinkProtocol;
    if (link.Type == linkUsb)
        return " USB VID: 0x" + hex4 (link.vendorId) + " PID: 0x" + hex4 (link.productId);
    if (link.Type != linkUdp && link.Type != linkTcp)
        return " Unknown";

    juce::String ip;
    // The address is four consecutive identity bytes, 20 to 23, written in stored order.
    for (int i = 0; i < 4; ++i)
        ip << (i > 0 ? "." : "") << (int) link.identity[offIp + i];
    juce::String mac;
    for (int i = 0; i < 6; ++i)
        mac << juce::String::toHexString ((int) link.identity[offMac + i]).toUpperCase();
    return " NET IP: " + ip + " MAC: " + mac + (link.Type == linkUdp ? " UDP" : " TCP");
}

juce::String asUnsigned (int32_t v)
{
    // The cast to 32 bits comes first; widening a negative value directly would extend its sign.
    // So -1 prints as 4294967295.
    return juce::String ((juce::uint64) (uint32_t) v);
}

/** Enters the lock without waiting longer than the limit. */
bool enterWithin (juce::CriticalSection& lock, int timeoutMs)
{
    // A steady clock keeps the limit right when the system time is changed. The lock is tried
    // before the deadline is checked, so even a limit of 0 makes one attempt. On true the caller
    // owns the lock and must exit it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! lock.tryEnter())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

void DeviceReport::AddLinkReport (juce::StringArray& lines, const DeviceLinkCls* link)
{
    if (link == nullptr)
    {
        lines.add ("Device not connected!");
        return;
    }
    lines.add ("Device:" + describeLink (*link));

    // The four event counters below are read from this one copy, at byte offsets 208, 212, 216 and
    // 220.
    uint8_t statusA[LinkProtocol::statusSize];
    link->CopyStatusA (statusA);
    const struct
    {
        const char* name;
        juce::String value;
    } rows[] = {
        { "Serial", asUnsigned (link->Serial) },
        { "Type", juce::String (link->Type) },
        { "SubType", juce::String (link->SubType) },
        { "VersionMain", asUnsigned (link->VersionMain) },
        { "VersionBoot", asUnsigned (link->VersionBoot) },
        { "RequestTimeout", asUnsigned (link->RequestTimeout) },
        { "ResponseTimeout", asUnsigned (link->ResponseTimeout) },
        { "CommCnt", asUnsigned (link->CommCnt) },
        { "RetriesSendCnt", asUnsigned (link->RetriesSendCnt) },
        { "RetriesReadCnt", asUnsigned (link->RetriesReadCnt) },
        { "ErrorTransferCnt", asUnsigned (link->ErrorTransferCnt) },
        { "DuplicateCnt", asUnsigned (link->DuplicateCnt) },
        { "LimitCnt", juce::String (PacketBytes::GetI32 (statusA, eventCounterOffset)) },
        { "InputCnt", juce::String (PacketBytes::GetI32 (statusA, eventCounterOffset + 4)) },
        { "JogCnt", juce::String (PacketBytes::GetI32 (statusA, eventCounterOffset + 8)) },
        { "Error&EStopCnt", juce::String (PacketBytes::GetI32 (statusA, eventCounterOffset + 12)) },
    };
    for (const auto& r : rows)
        lines.add (label (r.name) + r.value);
}

void DeviceReport::AddDeviceReport (juce::StringArray& lines, MachineStateCls& machine, int timeoutMs)
{
    juce::CriticalSection& lock = machine.GetLock();
    if (! enterWithin (lock, timeoutMs))
    {
        lines.add ("Device busy!");
        return;
    }
    // The lock is re-entrant, so GetDeviceLink takes it again; the link stays
    // valid until the lock is left, since the holder replaces controllers only
    // under it.
    AddLinkReport (lines, machine.GetDeviceLink());
    // Reached only after a successful enter; the busy path has returned without holding the lock.
    lock.exit();
}
