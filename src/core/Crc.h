#pragma once

#include <cstdint>

/** The checksum set of the system: CRC-8/SMBUS, CRC-16/SPI-FUJITSU (also known
    as CRC-16/AUG-CCITT), CRC-16/MODBUS and CRC-32/ISO-HDLC over byte buffers.

    Each variant has a one-call form over a whole buffer and an incremental form
    (an init step, one update per byte in buffer order and, for CRC-32 only, a
    final step) for callers that produce their bytes one at a time, such as the
    firmware transfer and the crc16 comment command. A full incremental run gives
    exactly the one-call value. The running value belongs to the caller; the
    functions keep no state, so all of them are re-entrant. */
namespace Corvantix
{
//==============================================================================
// CRC-8/SMBUS: polynomial 0x07, start 0, not reflected, no final XOR.

/** Table-driven CRC-8 of the buffer; 0 for length 0. */
uint8_t Crc8 (const void* data, uint32_t length);
/** The same value as Crc8, computed bit by bit without the table. */
uint8_t Crc8Bitwise (const void* data, uint32_t length);
/** Start value of a CRC-8 running value (0). */
uint8_t Crc8Init();
/** Feeds one byte into a CRC-8 running value. */
void Crc8Update (uint8_t& value, uint8_t byte);

//==============================================================================
// CRC-16/SPI-FUJITSU: polynomial 0x1021, start 0x1D0F, not reflected, no final XOR.

void Crc16CcittInit (uint16_t& value);
void Crc16CcittUpdate (uint16_t& value, uint8_t byte);
/** CRC-16/SPI-FUJITSU of the buffer; 0x1D0F for length 0. */
uint16_t Crc16Ccitt (const void* data, uint32_t length);

//==============================================================================
// CRC-16/MODBUS: polynomial 0x8005 (reflected 0xA001), start 0xFFFF, reflected,
// no final XOR.

void Crc16ModbusInit (uint16_t& value);
void Crc16ModbusUpdate (uint16_t& value, uint8_t byte);
/** CRC-16/MODBUS of the buffer; 0xFFFF for length 0. */
uint16_t Crc16Modbus (const void* data, uint32_t length);

/** The plain "CRC-16" of the expression functions and the crc16 comment
    command is CRC-16/MODBUS. */
inline void Crc16Init (uint16_t& value) { Crc16ModbusInit (value); }
inline void Crc16Update (uint16_t& value, uint8_t byte) { Crc16ModbusUpdate (value, byte); }
inline uint16_t Crc16 (const void* data, uint32_t length) { return Crc16Modbus (data, length); }

//==============================================================================
// CRC-32/ISO-HDLC: polynomial 0x04C11DB7 (reflected 0xEDB88320), start
// 0xFFFFFFFF, reflected, final XOR 0xFFFFFFFF.

void Crc32Init (uint32_t& value);
void Crc32Update (uint32_t& value, uint8_t byte);
/** The final step of an incremental run: inverts all 32 bits. */
void Crc32Final (uint32_t& value);
/** CRC-32 of the buffer; 0 for length 0. */
uint32_t Crc32 (const void* data, uint32_t length);

/** True when a buffer of at least 4 bytes ends in the CRC-32 of the bytes
    before them, stored as an unsigned 32-bit little-endian number. Shorter
    buffers answer false; four zero bytes answer true (the CRC-32 of nothing is 0). */
bool Crc32Check (const void* data, uint32_t length);
} // namespace Corvantix
