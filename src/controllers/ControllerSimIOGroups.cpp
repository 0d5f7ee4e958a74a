// ControllerSim: the twelve I/O groups the state tab shows.

#include "controllers/ControllerSim.h"

#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <cmath>
#include <vector>

namespace
{
    // Group ids are the table index plus this base. FillIOGroupState switches on the literal ids
    // 100 to 111, so a new base needs new case labels too.
    constexpr int32_t firstGroupId = 100;
    // Serves both as the multiplier of the pot's logarithm and as the full scale reported beside
    // it, so the two stay in step.
    constexpr int32_t jogPotScale = 20000;

    /** The entries of one group as written in its table row: "|" a break, "_" a
        gap, "||" a wide break, "name*" a PWM indicator, any other word a named
        indicator. */
    struct GroupRow
    {
        const char* caption;
        int32_t layout;
        std::vector<const char*> entries;
    };

    // Yields 39 entries: 32 names and 7 breaks. The names point at string literals, so they stay
    // valid after the vector is copied into the table.
    std::vector<const char*> extensionEntries()
    {
        static const char* names[32] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                                         "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32" };
        std::vector<const char*> v;
        for (int n = 1; n <= 32; ++n)
        {
            v.push_back (names[n - 1]);
            // Breaks fall after every fourth name, wide ones after 8, 16 and 24. Nothing follows
            // 32, so the group doesn't end on an empty row.
            if (n == 4 || n == 12 || n == 20 || n == 28)
                v.push_back ("|");
            else if (n == 8 || n == 16 || n == 24)
                v.push_back ("||");
        }
        return v;
    }

    // Built once on the first call and then shared, so references to its rows stay valid for the
    // rest of the run.
    const std::vector<GroupRow>& groupTable()
    {
        // Row order is the contract with FillIOGroupState: row 0 is id 100, "Jog" in row 5 is id
        // 105. Within a row, the indicators must stand in the order in which the states are
        // filled; breaks and gaps take no state.
        static const std::vector<GroupRow> table = {
            { "Simulation", 0, { "ER", "_", "AL", "MT", "|", "LM", "SL", "TH", "_", "ES" } },
            { "Output", 0, { "1", "2", "3", "4", "|", "5", "6", "7", "8" } },
            { "PWM", 0, { "PWM1*", "PWM2*", "|", "PWM6*" } },
            { "Input", 0, { "1", "2", "3", "4", "|", "5", "6", "7", "8" } },
            { "Limit", 0, { "1", "2", "3", "4", "|", "5", "6", "7", "8", "|", "S" } },
            { "Jog", 0, { "1", "2", "3", "4", "|", "5", "6", "7", "8", "|", "A2", "A1", "S", "|", "POT*" } },
            { "Ctrl", 0, { "1", "2", "3", "4", "|", "5", "6", "7", "8", "||", "9", "10", "11", "12", "|", "13", "14" } },
            { "Aux", 0, { "1*", "2*", "3*", "4*" } },
            { "Ext1 In", 1, extensionEntries() },
            { "Ext2 In", 1, extensionEntries() },
            { "Ext1 Out", 1, extensionEntries() },
            { "Ext2 Out", 1, extensionEntries() },
        };
        return table;
    }

    // Spreads the low bits over states from index at and returns the next free index: bits 5 with
    // count 3 gives 1, 0, 1 and returns 3. The limit on i keeps the shift within the word, the one
    // on at keeps writes within 32 slots. A count of zero or less writes nothing.
    int fillBits (uint32_t bits, int count, int32_t* states, int32_t* fullScale, int at = 0)
    {
        for (int i = 0; i < count && i < 32 && at < 32; ++i, ++at)
        {
            states[at] = (bits >> i) & 1u;
            fullScale[at] = 0;
        }
        return at;
    }
}

bool ControllerSim::GetIOGroup (int groupIndex, IOGroupInfo& info)
{
    return DescribeIOGroup (groupIndex, info);
}

bool ControllerSim::DescribeIOGroup (int groupIndex, IOGroupInfo& info)
{
    const auto& table = groupTable();
    // Rejects the index before info is touched, so the caller's record keeps its contents on
    // false.
    if (groupIndex < 0 || groupIndex >= (int) table.size())
        return false;

    const GroupRow& row = table[(size_t) groupIndex];
    BuildIOGroup (firstGroupId + groupIndex, row.caption, row.layout, row.entries, info);
    return true;
}

void ControllerSim::BuildIOGroup (int32_t groupId, const char* caption, int32_t layout,
                                  const std::vector<const char*>& entries, IOGroupInfo& info)
{
    // Starting from a fresh record matters because only the used entries are written below;
    // leftovers of a longer group would otherwise show.
    info = IOGroupInfo();
    info.groupId = groupId;
    info.caption = caption;
    info.layout = layout;
    int n = 0;
    for (const char* e : entries)
    {
        // Keeps at least one slot at its default after the last entry; further names are dropped.
        if (n >= IOGroupInfo::maxEntries - 1)
            break;
        const juce::String text (e);
        auto& entry = info.entries[n++];
        if (text == "|")
            entry.kind = IOGroupInfo::entryLineBreak;
        else if (text == "||")
            entry.kind = IOGroupInfo::entryWideBreak;
        else if (text == "_")
            entry.kind = IOGroupInfo::entryGap;
        else if (text.endsWithChar ('*'))
        {
            // The star only selects the kind and is cut from the shown name: "PWM1*" becomes a PWM
            // indicator called "PWM1".
            entry.kind = IOGroupInfo::entryPwmIndicator;
            entry.name = text.dropLastCharacters (1);
        }
        else
        {
            entry.kind = IOGroupInfo::entryIndicator;
            entry.name = text;
        }
    }
}

int ControllerSim::GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale)
{
    return FillIOGroupState (groupId, states, fullScale, settings, GetControlBlock(), MachineStatus);
}

// Returns how many indicators have a state, not how many entries the row has. Both arrays must
// hold 32 values, as all of them are cleared first. An unknown id returns 0 with the arrays
// zeroed.
int ControllerSim::FillIOGroupState (int groupId, int32_t* states, int32_t* fullScale, const SettingsStruct& settings,
                                     MotionControlBlock* block, const MachineStatusData& m)
{
    if (states == nullptr || fullScale == nullptr)
        return 0;
    for (int i = 0; i < 32; ++i)
        states[i] = fullScale[i] = 0;

    switch (groupId)
    {
        case 100:
        {
            const int32_t request = block != nullptr ? block->GetControlRequest() : 0;
            // Same order as the "Simulation" row: ER, AL, MT, LM, SL, TH, ES. SL is inverted,
            // being lit when the ignore flag is 0; the flag comes from the control block if there
            // is one, else from the settings.
            const int32_t values[7] = { m.error.load(), (int32_t) m.axisLock.load(), m.motorsEnabled.load(),
                                        m.limitsEnabled.load(), (block != nullptr ? block->GetSoftLimitsIgnore()
                                                          : settings.softLimitsIgnore) == 0 ? 1 : 0,
                                        m.thcEnabled.load(),
                                        request == MotionControlBlock::requestImmediateStop
                                            || request == MotionControlBlock::requestStopped ? 1 : 0 };
            for (int i = 0; i < 7; ++i)
                states[i] = values[i];
            return 7;
        }
        case 101:
        {
            const int n = fillBits (m.outputs.load(), m.outputCount.load(), states, fullScale);
            static constexpr int pwmOutputs[3] = { 1, 2, 6 };
            for (int out : pwmOutputs)
            {
                const auto& p = m.pwm[out - 1];
                // A running PWM replaces the on/off bit with its duty and a non-zero full scale.
                // Output 6 sits at index 5 and is touched only if at least six outputs are
                // reported.
                if (out <= n && p.freq.load() != 0 && p.duty.load() != 0)
                {
                    states[out - 1] = (int32_t) p.duty.load();
                    fullScale[out - 1] = (int32_t) m.pwmDutyMax.load();
                }
            }
            return n;
        }
        case 102:
        {
            // Zero-based channels behind PWM1, PWM2 and PWM6, in the order of the "PWM" row.
            static constexpr int channels[3] = { 0, 1, 5 };
            const int count = std::min (3, (int) m.pwmCount.load());
            for (int i = 0; i < count; ++i)
            {
                states[i] = (int32_t) m.pwm[channels[i]].duty.load();
                fullScale[i] = (int32_t) m.pwmDutyMax.load();
            }
            return m.pwmCount.load();
        }
        case 103: return fillBits (m.inputs.load(), m.inputCount.load(), states, fullScale);
        case 104: return fillBits (m.limits.load(), m.limitCount.load(), states, fullScale);
        case 106: return fillBits (m.ctrlInputs.load(), m.ctrlCount.load(), states, fullScale);
        case 105:
        {
            const int n = fillBits (m.jogInputs.load(), m.jogCount.load(), states, fullScale);
            // The pot goes in the slot after the jog bits, so with all 32 taken there is no room
            // for it. It meets the "POT" entry, twelfth in its row, when jogCount is 11.
            if (n >= 32)
                return n;
            const double r0 = settings.jogPotCenterR0, r1 = settings.jogPotCenterR1;
            double pot = 0.0;
            // Both calibration values are divisors, so a zero in either leaves the pot at 0. With
            // jogPot equal to r0 and r1 = 1 the result is ln 2 * 20000, cut to 13862.
            if (r0 != 0.0 && r1 != 0.0)
                pot = std::log (m.jogPot.load() / r0 + 1.0) * jogPotScale / r1;
            // A logarithm of zero or less gives infinity or NaN, which must not reach the integer
            // cast.
            states[n] = std::isfinite (pot) ? (int32_t) pot : 0;
            fullScale[n] = jogPotScale;
            return n + 1;
        }
        case 107:
        {
            // Capped at the size of the aux array, whatever count the status reports.
            const int count = std::min ((int) m.auxCount.load(), MachineStatusData::numAux);
            for (int i = 0; i < count; ++i)
            {
                states[i] = m.aux[i].load();
                fullScale[i] = m.auxValueMax.load();
            }
            return count;
        }
        case 108: case 109:
            // Ids 108 and 109 select words 0 and 1; the output ports below do the same from 110.
            return fillBits (m.extIn[groupId - 108].load(), m.extInCount.load(), states, fullScale);
        case 110: case 111:
            return fillBits (m.extOut[groupId - 110].load(), m.extOutCount.load(), states, fullScale);
        default:
            return 0;
    }
}
