/*
 * Reads strings, configuration data and PoKeys replies from an opened device into the caller's
 * entry or buffer. The descriptor readers ask the device record for indices first and then fetch
 * the texts through the handle. The PoKeys exchange uses only the handle and pairs each request
 * with its reply by sequence number and checksum.
 */
#include "controllers/discovery/UsbDescriptorReaders.h"

#include <cstring>
#include <string>

namespace
{
constexpr int stringBufferSize = 255;
constexpr unsigned descriptorTimeoutMs = 1000;
constexpr uint8_t requestTypeDeviceIn = 0x80;
constexpr uint8_t requestGetDescriptor = 6;
constexpr uint16_t stringDescriptorValue = 0x0300;
constexpr uint8_t hidClass = 3;

constexpr int poKeysPacket = 64;
constexpr uint8_t poKeysRequestMark = 0xBB;
constexpr uint8_t poKeysReplyMark = 0xAA;
constexpr uint8_t poKeysOut = 0x02;
constexpr uint8_t poKeysIn = 0x82;
constexpr unsigned poKeysTimeoutMs = 10;
constexpr int poKeysAttempts = 2;
constexpr int poKeysReads = 10;

void readString (UsbEnumHandle& handle, uint8_t index, std::string& field)
{
    unsigned char buffer[stringBufferSize];
    std::memset (buffer, 0, sizeof (buffer));
    const int n = handle.ReadStringAscii (index, buffer, stringBufferSize);
    // Errors are negative and an empty string gives 0, so neither overwrites the field.
    if (n >= 1 && n <= stringBufferSize - 1)
        field.assign (reinterpret_cast<const char*> (buffer), (size_t) n);
}

bool validReply (const uint8_t* reply, uint8_t sequence) noexcept
{
    return reply[0] == poKeysReplyMark && reply[6] == sequence && reply[7] == PoKeysChecksum (reply);
}
} // namespace

uint8_t PoKeysChecksum (const uint8_t* packet) noexcept
{
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += packet[i];
    return (uint8_t) (sum & 0xFFu);
}

void ReadStringDescriptors (UsbEnumDevice& device, UsbEnumHandle& handle, UsbDeviceInfo& entry)
{
    UsbDeviceIds ids;
    if (device.ReadDeviceIds (ids) != 0)
        return;
    readString (handle, ids.manufacturerIndex, entry.manufacturer);
    readString (handle, ids.productIndex, entry.product);
    readString (handle, ids.serialIndex, entry.serial);
}

int ReadConfigInfo (UsbEnumDevice& device, UsbEnumHandle& handle, UsbDeviceInfo& entry)
{
    UsbConfigSummary config;
    const int r = device.ReadConfigSummary (config);
    if (r < 0)
        return r;
    // A device without the descriptor is no error; the entry stays as it is.
    if (r > 0)
        return 0;

    unsigned char raw[stringBufferSize];
    std::memset (raw, 0, sizeof (raw));
    // The value holds the descriptor type in its high byte and the index in its low byte: index 4
    // gives 0x0304.
    const int n = handle.ControlTransfer (requestTypeDeviceIn, requestGetDescriptor,
                                          (uint16_t) (stringDescriptorValue + config.stringIndex), 0, raw,
                                          stringBufferSize, descriptorTimeoutMs);
    // The buffer was zeroed, so after a short answer the rest of the copied bytes are 0. A failed
    // transfer skips only this copy; the HID search still runs.
    if (n > 0)
        std::memcpy (entry.configString, raw, sizeof (entry.configString));

    for (const auto& setting : config.settings)
        if (setting.interfaceClass == hidClass)
        {
            entry.hasHid = true;
            // A device with a keyboard (1) and a mouse (2) interface ends up with 3.
            entry.hidProtocols |= setting.protocol;
        }
    return 0;
}

bool PoKeysUsbTransfer (UsbEnumHandle* handle, uint8_t* request, uint8_t* reply, uint8_t& sequence)
{
    if (handle == nullptr)
        return false;
    for (int attempt = 0; attempt < poKeysAttempts; ++attempt)
    {
        request[0] = poKeysRequestMark;
        // A new number for each attempt keeps a delayed reply to the first one from passing as the
        // reply to the second.
        request[6] = ++sequence;
        // The sum covers the mark and the sequence number, so both must be set before it.
        request[7] = PoKeysChecksum (request);
        int moved = 0;
        if (handle->BulkTransfer (poKeysOut, request, poKeysPacket, moved, poKeysTimeoutMs) != 0)
            return false;
        for (int read = 0; read < poKeysReads; ++read)
        {
            const int r = handle->BulkTransfer (poKeysIn, reply, poKeysPacket, moved, poKeysTimeoutMs);
            // A timeout uses up one of the ten reads, about 100 ms in all for a silent device;
            // another error ends this attempt at once. A reply that does not match is passed over
            // and reading goes on.
            if (r == UsbEnumResult::errorTimeout)
                continue;
            if (r != 0)
                break;
            if (validReply (reply, sequence))
                return true;
        }
    }
    return false;
}
