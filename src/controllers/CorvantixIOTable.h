#pragma once

#include "controllers/IOGroupInfo.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

#include <cstdint>

/** The I/O groups of the maker's controller models: how the state tab shows
    each model's inputs and outputs, and which status bit or value feeds each
    indicator.

    A model is a short table: the caption of its first group and its other
    groups, each with a caption, the status word it reads and a layout text.
    The layout text lists the entries as the panel shows them: "|" a line
    break, "||" a wider break, "gap" a gap, any other word a named indicator;
    a leading "*" makes a valued (PWM) indicator and ":n" names the status bit
    (else a numeric name n reads bit n - 1). The extension-port groups have no
    text: they are 32 indicators in rows of four and blocks of eight. */
class CorvantixIOTable
{
public:
    enum class Source
    {
        main, output, pwm, input, limit, jog, ctrl, aux, extIn1, extIn2, extOut1, extOut2
    };

    struct Group
    {
        const char* caption;
        Source source;
        const char* layout;     ///< null for the extension-port groups
    };

    struct Model
    {
        const char* mainCaption;
        const Group* groups;    ///< the groups after the first
        int groupCount;         ///< entries of groups
        int countedGroups;      ///< what GetIOGroupCount answers (may be fewer than described)
    };

    /** The process facts an indicator may show besides the status record. */
    struct Facts
    {
        bool estop = false;             ///< the engine is in an emergency-stop state
        bool softLimits = false;        ///< soft limits are in force
        double jogPotCenterR0 = 0.0;
        double jogPotCenterR1 = 0.0;
    };

    /** Fills info for the group index; false when the model has no such group. */
    static bool Describe (const Model& model, int groupIndex, IOGroupInfo& info);

    /** The states and full-scale values of a group's indicators; the number
        filled, 0 for a group id the model does not describe. */
    static int States (const Model& model, int groupId, const MachineStatusData& status, const Facts& facts,
                       int32_t* states, int32_t* values);

    static constexpr int groupIdBase = 100;
    static constexpr int potFullScale = 20000;
};
