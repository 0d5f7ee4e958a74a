#pragma once

#include "controllers/link/LinkProtocol.h"
#include "controllers/link/UsbBackend.h"

#include <cstdint>
#include <memory>

/** The USB end of a packet link: the opened device with its endpoints and
    where it sits on the bus. The device is released before the backend that
    made it (libusb is left last). */
struct UsbLinkHandle
{
    std::unique_ptr<UsbBackend> ownedBackend;   ///< the libusb backend when the link made its own
    std::unique_ptr<UsbDeviceHandle> device;
    uint8_t endpointOut = LinkProtocol::usbEndpointOut;
    uint8_t endpointIn = LinkProtocol::usbEndpointIn;
    uint8_t bootloader = 0;
    int32_t serial = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t busNumber = 0;
    uint8_t portPath[8] {};
    int32_t subType = 0;
};
