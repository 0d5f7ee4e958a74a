/*
 * Finds, opens and closes one HID interface and moves raw reports for the device classes built on
 * it. Open enumerates, picks an interface and keeps its handle in input; ReadReport then fills
 * readBuffer through it, and Write sends the caller's bytes.
 */
#include "controllers/hid/HidDeviceCls.h"

#include <algorithm>
#include <cstring>

HidDeviceCls::HidDeviceCls (HidBackend& b) : backend (b) {}

HidDeviceCls::~HidDeviceCls() = default;

bool HidDeviceCls::Open (uint16_t vendor, uint16_t product, int32_t position)
{
    // Virtual: a derived Close runs too, so whatever it clears must be set up after Open. A failed
    // Open leaves the device closed.
    Close();

    const std::vector<HidInterfaceInfo> interfaces = backend.Enumerate (vendor, product);
    std::string chosenPath;
    int32_t chosen = 0;
    int32_t count = 0;
    bool searching = true;
    for (const HidInterfaceInfo& entry : interfaces)
    {
        // Counted before the skip below, so that interfaceCount covers the whole list.
        ++count;
        if (! searching)
            continue;
        // With position 0 and usage pages 0x0001, 0xFF00, 0xFF01, chosen goes 1, 2, 3.
        if (chosen == 0 || entry.usagePage >= 0xFF00)
        {
            chosenPath = entry.path;
            chosen = count;
        }
        if (position > 0 && chosen == position)
            searching = false;
    }
    if (count == 0)
        return false;

    std::unique_ptr<HidHandle> handle = backend.Open (chosenPath);
    if (handle == nullptr)
        return false;

    // Lets a read with time-out 0 return at once when no report is there.
    handle->SetNonBlocking (true);
    input = std::move (handle);
    vendorId = vendor;
    productId = product;
    path = chosenPath;
    interfacePosition = chosen;
    interfaceCount = count;
    return true;
}

void HidDeviceCls::Close()
{
    input.reset();
    output.reset();
    vendorId = 0;
    productId = 0;
    ClearBuffers();
}

int HidDeviceCls::UpdateWithCommands (int timeoutMs, std::vector<std::string>&)
{
    return Update (timeoutMs);
}

int HidDeviceCls::Write (const uint8_t* data, int length)
{
    HidHandle* target = output != nullptr ? output.get() : input.get();
    if (target == nullptr)
        return -1;
    return target->Write (data, length);
}

void HidDeviceCls::ClearBuffers() noexcept
{
    readLength = 0;
    std::memset (readBuffer, 0, sizeof (readBuffer));
    std::memset (writeBuffer, 0, sizeof (writeBuffer));
}

int HidDeviceCls::ReadReport (int maxBytes, int timeoutMs)
{
    if (input == nullptr)
        return -1;
    const int size = std::clamp (maxBytes, 0, bufferSize);
    const int result = timeoutMs != 0 ? input->ReadTimeout (readBuffer, size, timeoutMs)
                                      : input->Read (readBuffer, size);
    // After 0 or an error the previous length stays.
    if (result > 0)
        readLength = result;
    return result;
}
