/*
 * Describes the I/O groups of a controller model and fills in the states of their indicators.
 * Group 0 uses a layout built in here, and group k reads entry k - 1 of the model's table.
 * Describe and States run the same layout text through the same tokenizer, which keeps the n-th
 * state matched to the n-th indicator without a second list. Extension groups bypass the text and
 * use a fixed pattern of 32 bits. Nothing is kept between calls: model, status and facts come from
 * the caller.
 */
#include "controllers/CorvantixIOTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int maxIndicators = 32;
constexpr int extWidth = 32;
constexpr int extRow = 4;
constexpr int extBlock = 8;
// Shared by every model as group 0. The words are also the keys mainState compares, so renaming
// one here alone would leave its indicator at 0.
constexpr const char* mainLayout = "ER gap AL MT | LM SL TH gap ES";

/** One parsed entry of a layout text. */
struct Token
{
    int32_t kind = IOGroupInfo::entryEnd;
    // Holds 15 characters and the terminator; longer names are cut.
    char name[16] {};
    // Zero-based status bit or channel; -1 means the text names none.
    int bit = -1;
};

/** Reads the next entry of a layout text at p; false at its end. */
bool nextToken (const char*& p, Token& t)
{
    // Moves the caller's pointer past the word it reads, so repeated calls walk the text. The text
    // must not be null.
    while (*p == ' ')
        ++p;
    if (*p == 0)
        return false;
    const char* start = p;
    while (*p != 0 && *p != ' ')
        ++p;
    const int length = (int) (p - start);
    // Clears the previous word's name and bit; the copy below also relies on these zeros for its
    // terminator.
    t = Token {};
    if (length == 1 && *start == '|')
        t.kind = IOGroupInfo::entryLineBreak;
    else if (length == 2 && start[0] == '|' && start[1] == '|')
        t.kind = IOGroupInfo::entryWideBreak;
    else if (length == 3 && std::strncmp (start, "gap", 3) == 0)
        t.kind = IOGroupInfo::entryGap;
    else
    {
        const bool valued = *start == '*';
        const char* name = valued ? start + 1 : start;
        // Searches this word only, so a colon in a later word isn't taken for this one's.
        const char* colon = static_cast<const char*> (std::memchr (name, ':', (size_t) (p - name)));
        const int nameLength = (int) ((colon != nullptr ? colon : p) - name);
        std::memcpy (t.name, name, (size_t) std::min<int> (nameLength, (int) sizeof (t.name) - 1));
        t.kind = valued ? IOGroupInfo::entryPwmIndicator : IOGroupInfo::entryIndicator;
        // The number after a colon is zero-based, a numeric name one-based: "A1:9" reads bit 9,
        // "3" reads bit 2. A colon wins over a numeric name, and atoi stops at the space ending
        // the word.
        if (colon != nullptr)
            t.bit = std::atoi (colon + 1);
        else if (t.name[0] >= '0' && t.name[0] <= '9')
            t.bit = std::atoi (t.name) - 1;
    }
    return true;
}

bool isExtension (CorvantixIOTable::Source s)
{
    using S = CorvantixIOTable::Source;
    return s == S::extIn1 || s == S::extIn2 || s == S::extOut1 || s == S::extOut2;
}

/** The extension groups' layout: "1" to "32", a line break after every fourth
    and a wider break instead after every eighth, none after the last. */
int describeExtension (IOGroupInfo& info)
{
    // Writes 39 entries without consulting maxEntries, so info.entries must have room for them.
    int n = 0;
    for (int i = 1; i <= extWidth; ++i)
    {
        info.entries[n].kind = IOGroupInfo::entryIndicator;
        info.entries[n++].name = juce::String (i);
        if (i == extWidth)
            break;
        // Eight is tested first because its multiples are also multiples of four.
        if (i % extBlock == 0)
            info.entries[n++].kind = IOGroupInfo::entryWideBreak;
        else if (i % extRow == 0)
            info.entries[n++].kind = IOGroupInfo::entryLineBreak;
    }
    return n;
}

int describeLayout (const char* layout, IOGroupInfo& info)
{
    int n = 0;
    Token t;
    const char* p = layout;
    // The room check comes first, leaving one slot unwritten behind the last entry.
    while (n < IOGroupInfo::maxEntries - 1 && nextToken (p, t))
    {
        info.entries[n].kind = t.kind;
        info.entries[n++].name = juce::String (t.name);
    }
    return n;
}

// Main, pwm and aux groups have no bit word and get 0; their states come from other fields.
uint32_t wordOf (CorvantixIOTable::Source s, const MachineStatusData& st)
{
    using S = CorvantixIOTable::Source;
    switch (s)
    {
        case S::output: return st.outputs;
        case S::input: return st.inputs;
        case S::limit: return st.limits;
        case S::jog: return st.jogInputs;
        case S::ctrl: return st.ctrlInputs;
        case S::extIn1: return st.extIn[0];
        case S::extIn2: return st.extIn[1];
        case S::extOut1: return st.extOut[0];
        case S::extOut2: return st.extOut[1];
        default: return 0;
    }
}

// Reduces each status field to 0 or 1, so a non-zero error code just lights ER. An unknown name
// gives 0.
int32_t mainState (const char* name, const MachineStatusData& st, const CorvantixIOTable::Facts& f)
{
    if (! std::strcmp (name, "ER")) return st.error != 0;
    if (! std::strcmp (name, "AL")) return st.axisLock != 0;
    if (! std::strcmp (name, "MT")) return st.motorsEnabled != 0;
    if (! std::strcmp (name, "LM")) return st.limitsEnabled != 0;
    if (! std::strcmp (name, "SL")) return f.softLimits;
    if (! std::strcmp (name, "TH")) return st.thcEnabled != 0;
    if (! std::strcmp (name, "ES")) return f.estop;
    return 0;
}

/** The jog potentiometer on its logarithmic scale of 0 to 20000; 0 while the
    centre calibration is missing (its values divide). */
int32_t potState (const MachineStatusData& st, const CorvantixIOTable::Facts& f)
{
    // The negated comparison also turns away a NaN calibration, which a plain "<= 0" test would
    // let through.
    if (! (f.jogPotCenterR0 > 0.0) || f.jogPotCenterR1 == 0.0)
        return 0;
    const double v = std::log (st.jogPot / f.jogPotCenterR0 + 1.0) * CorvantixIOTable::potFullScale / f.jogPotCenterR1;
    // The magnitude limit keeps the value within int32_t, since casting a larger double is
    // undefined. A pot reading of 0 gives ln 1, hence 0.
    if (! std::isfinite (v) || std::fabs (v) > 2.0e9)
        return 0;
    return (int32_t) v;
}
} // namespace

bool CorvantixIOTable::Describe (const Model& model, int groupIndex, IOGroupInfo& info)
{
    // An index equal to groupCount is valid because the main group isn't counted: with groupCount
    // 3, indexes 0 to 3 exist and 3 reads groups[2].
    if (groupIndex < 0 || groupIndex > model.groupCount)
        return false;
    info = IOGroupInfo {};
    info.groupId = groupIdBase + groupIndex;
    if (groupIndex == 0)
    {
        info.caption = model.mainCaption;
        describeLayout (mainLayout, info);
        return true;
    }
    const Group& g = model.groups[groupIndex - 1];
    info.caption = g.caption;
    if (isExtension (g.source))
    {
        info.layout = 1;
        describeExtension (info);
    }
    else
    {
        describeLayout (g.layout, info);
    }
    return true;
}

// Fills one state per indicator in layout order and returns their number. Both arrays need room
// for 32 values, which are cleared before anything is filled.
int CorvantixIOTable::States (const Model& model, int groupId, const MachineStatusData& st, const Facts& facts,
                              int32_t* states, int32_t* values)
{
    const int index = groupId - groupIdBase;
    if (index < 0 || index > model.groupCount || states == nullptr || values == nullptr)
        return 0;
    for (int i = 0; i < maxIndicators; ++i)
        states[i] = values[i] = 0;

    const Source source = index == 0 ? Source::main : model.groups[index - 1].source;
    if (isExtension (source))
    {
        const uint32_t w = wordOf (source, st);
        for (int i = 0; i < extWidth; ++i)
            states[i] = (int32_t) ((w >> i) & 1u);
        return extWidth;
    }

    // A local pointer for the tokenizer to advance; the model's text stays as it is.
    const char* layout = index == 0 ? mainLayout : model.groups[index - 1].layout;
    const uint32_t word = wordOf (source, st);
    const int32_t pwmScale = (int32_t) st.pwmDutyMax.load();
    int n = 0;
    Token t;
    while (n < maxIndicators && nextToken (layout, t))
    {
        // Breaks and gaps take no state slot: in "1 2 | 3" the indicator "3" lands in states[2].
        if (t.kind != IOGroupInfo::entryIndicator && t.kind != IOGroupInfo::entryPwmIndicator)
            continue;
        const int bit = t.bit;
        switch (source)
        {
            case Source::main:
                states[n] = mainState (t.name, st, facts);
                break;
            case Source::pwm:
                // A channel outside the array keeps state 0 but still gets its full scale, so it
                // shows as a valued indicator at rest.
                if (bit >= 0 && bit < MachineStatusData::numPwm)
                    states[n] = (int32_t) st.pwm[bit].duty.load();
                values[n] = pwmScale;
                break;
            case Source::aux:
                if (bit >= 0 && bit < MachineStatusData::numAux)
                    states[n] = st.aux[bit];
                values[n] = st.auxValueMax;
                break;
            default:
                // In a jog group a missing bit marks the potentiometer, so any other non-numeric
                // name there needs ":n".
                if (source == Source::jog && bit < 0)
                {
                    states[n] = potState (st, facts);
                    values[n] = potFullScale;
                }
                else if (bit >= 0 && bit < 32)
                {
                    states[n] = (int32_t) ((word >> bit) & 1u);
                    // Outputs 1, 2 and 6 double as PWM outputs: while one runs
                    // its duty shows instead of the on/off bit.
                    if (source == Source::output && (bit == 0 || bit == 1 || bit == 5)
                        && st.pwm[bit].freq != 0 && st.pwm[bit].duty != 0)
                    {
                        states[n] = (int32_t) st.pwm[bit].duty.load();
                        values[n] = pwmScale;
                    }
                }
                break;
        }
        // Advances even when no state was written, so the indicators after it keep their places.
        ++n;
    }
    return n;
}
