/*
 * Turns a jog command and its binding into a table row by arithmetic on the two numbers, so the
 * order of the command numbers must match the constants below. The input bit must keep the bank
 * layout that JogDeviceCls::activeMask builds.
 */
#include "engine/JogInputEntry.h"

namespace
{
    constexpr int32_t firstJogCommand = 1001;
    constexpr int32_t firstStepCommand = 1027;     ///< the step forms repeat the continuous ones
    constexpr int32_t stepCommandCount = 26;
    constexpr int32_t singleAxisCommands = 18;     ///< X- .. W+
    constexpr int32_t xyPairCommands = 4;          ///< X-Y- .. X+Y+, then U-V- .. U+V+
    constexpr int32_t lastJogCommand = 1052;

    uint32_t inputMaskOf (int32_t binding) noexcept
    {
        // Binding 0x2003 is input 3 of bank 1 and gives bit 10, 0x400.
        const int32_t n = binding & 0xFF;
        static constexpr int32_t bankFlags[4] = { 0x1000, 0x2000, 0x4000, 0x8000 };
        for (int bank = 0; bank < 4; ++bank)
            if ((binding & bankFlags[bank]) != 0)
                return (n >= 1 && n <= 8) ? (1u << (n - 1 + 8 * bank)) : 0u;
        return 0u;
    }
}

JogInputEntry JogInputEntry::FromCommand (int32_t commandId, int32_t binding) noexcept
{
    JogInputEntry e;
    e.commandId = commandId;
    e.inputMask = inputMaskOf (binding);
    if (commandId < firstJogCommand || commandId > lastJogCommand)
        return e;

    int32_t k = commandId - firstJogCommand;
    if (commandId >= firstStepCommand)
    {
        e.isStep = 1;
        k -= stepCommandCount;
    }
    if (k < singleAxisCommands)
    {
        // Even offsets are minus, odd ones plus: command 1030 is a step with k = 29 - 26 = 3, so
        // axis 1 plus.
        e.axis1 = k / 2;
        e.dir1 = (k % 2) == 0 ? -1 : 1;
        return e;
    }
    // The pairs list the first axis' sign slowest: -- -+ +- ++.
    k -= singleAxisCommands;
    // Command 1050 leaves k = 5 here: the U-V group, then 1, so U- V+.
    const bool uv = k >= xyPairCommands;
    k %= xyPairCommands;
    e.axis1 = uv ? 6 : 0;
    e.axis2 = uv ? 7 : 1;
    e.dir1 = k < 2 ? -1 : 1;
    e.dir2 = (k % 2) == 0 ? -1 : 1;
    return e;
}
