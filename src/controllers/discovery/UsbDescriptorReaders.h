#pragma once

#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/discovery/UsbEnumBackend.h"

#include <cstdint>

/*  The exchanges of the USB identification with one opened device: the
    three string descriptors, the configuration's raw string descriptor with
    the HID interfaces, and the request/response exchange of a PoKeys
    device. Descriptor and transfer errors are not reported: the fields they
    would fill keep their values. */

/** Reads the manufacturer, product and serial-number strings as ASCII into
    the entry; a string of 1 to 254 bytes replaces its field, anything else
    leaves the field as it was. Nothing when the device descriptor cannot be
    read. */
void ReadStringDescriptors (UsbEnumDevice& device, UsbEnumHandle& handle, UsbDeviceInfo& entry);

/** Reads configuration descriptor 0: the first bytes of its raw string
    descriptor into configString, and whether it has HID interfaces (class 3)
    with their protocols. 0, or the error of reading the descriptor (a
    missing descriptor answers 0). */
int ReadConfigInfo (UsbEnumDevice& device, UsbEnumHandle& handle, UsbDeviceInfo& entry);

/** One request/response exchange with a PoKeys device over bulk endpoints 2
    and 0x82 (64-byte packets). The caller fills request bytes 1 to 5; the
    marker, the sequence number (the caller's counter, advanced once per
    attempt) and the checksum are set here. Up to two attempts; true when a
    valid reply arrived. */
bool PoKeysUsbTransfer (UsbEnumHandle* handle, uint8_t* request, uint8_t* reply, uint8_t& sequence);

/** Byte 7 of a PoKeys packet: the sum of bytes 0 to 6, modulo 256. */
uint8_t PoKeysChecksum (const uint8_t* packet) noexcept;
