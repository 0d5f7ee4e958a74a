#pragma once

#include <cstdint>

/** One row of the jog device's jog input table: a controller jog input pin
    (inputMask, one bit of the four banks of eight pins) bound to a jog
    command (commandId 1001 to 1052) and what that command moves: up to two
    axes (0-8, -1 none) with their directions (-1, 0, +1), continuously or
    as one step. */
struct JogInputEntry
{
    int32_t commandId = 0;
    uint32_t inputMask = 0;
    int32_t axis1 = -1;
    int32_t dir1 = 0;
    int32_t axis2 = -1;
    int32_t dir2 = 0;
    uint8_t isStep = 0;

    /** The entry of a jog command bound to a binding value: its low byte is
        the input number n (1-8), its flag 0x1000, 0x2000, 0x4000 or 0x8000
        (tested in this order) the bank 0-3; no bank flag or n = 0 gives no
        input bit. A command outside 1001-1052 moves nothing. */
    static JogInputEntry FromCommand (int32_t commandId, int32_t binding) noexcept;
};
