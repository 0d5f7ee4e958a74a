/*
 * Builds display text from a modal state, by looking up small integers in word tables and by
 * formatting numbers. No state is shared: each function fills a fresh string. GCodes takes its
 * motion word from MotionWord and its table words from addWord, which MCodes uses for the spindle.
 */
#include "panels/ActiveCodesText.h"

#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <utility>

namespace ActiveCodesText
{
namespace
{
/** The word of value v from a table of words indexed by value; nothing for values outside it. */
template <size_t N>
void addWord (juce::String& out, int v, const char* const (&words)[N])
{
    // A null entry is skipped like an out-of-range value, so an unknown mode leaves no stray
    // space.
    if (v >= 0 && v < (int) N && words[v] != nullptr)
        out << words[v] << " ";
}
}

juce::String MotionWord (int m)
{
    // Without this test -1 would give "G00.-1", as division and remainder both work toward zero.
    if (m < 0)
        return {};
    juce::String w = "G" + juce::String (m / 10).paddedLeft ('0', 2);
    if (m % 10 != 0)
        w << "." << juce::String (m % 10);
    return w;
}

juce::String GCodes (const Interpreter::ModalStateCls& s)
{
    juce::String t;
    // Tested here too, because MotionWord returns an empty string for a negative value and the
    // space would still be added.
    if (s.motionMode >= 0)
        t << MotionWord (s.motionMode) << " ";
    addWord (t, s.latheMode, { "G08", "G07" });
    addWord (t, s.polarMode, { "G15", "G16" });
    // The position in a table is the mode value: plane 1 is G19 and plane 2 is G18.
    addWord (t, s.plane, { "G17", "G19", "G18" });
    addWord (t, s.units, { "G21", "G20" });
    addWord (t, s.toolCompMode, { "G40", "G41", "G42" });
    // Systems 1 to 6 give G54 to G59, as 3 + 1 is 4; other numbers become a parameter, so 7 reads
    // G59 P7.
    if (s.coordSystem >= 1 && s.coordSystem <= 6)
        t << "G5" << juce::String (3 + s.coordSystem) << " ";
    else
        t << "G59 P" << juce::String (s.coordSystem) << " ";
    addWord (t, s.blendMode, { "G64", "G61" });
    addWord (t, s.distanceMode, { "G90", "G91" });
    addWord (t, s.distanceModeIJK, { "G90.1", "G91.1" });
    addWord (t, s.distanceModeABC, { "G90.2", "G91.2" });
    addWord (t, s.feedMode, { "G94", "G93", "G95" });
    addWord (t, s.spindleMode, { "G97", "G96" });
    addWord (t, s.cycleReturnMode, { "G99", "G98" });
    return t;
}

juce::String MCodes (const Interpreter::ModalStateCls& s)
{
    juce::String t;
    addWord (t, s.spindleState, { "M05", "M03", "M04" });
    if (s.mist)
        t << "M07 ";
    if (s.flood)
        t << "M08 ";
    if (! s.mist && ! s.flood)
        t << "M09 ";
    const std::pair<bool, const char*> flags[] = {
        { s.motorsEnabled, "M10" },          { s.limitsHardEnabled, "M11" },
        { s.feedOverrideEnabled, "M50" },    { s.spindleOverrideEnabled, "M51" },
        { s.pauseEnabled, "M53" },           { s.thcEnabled, "M54" },
        { s.transformationEnabled, "M55" },  { s.warpEnabled, "M56" },
        { s.axisMapEnabled, "M57" },         { s.metaEnabled, "M58" },
    };
    for (const auto& f : flags)
        if (f.first)
            t << f.second << " ";
    return t;
}

juce::String OtherCodes (const Interpreter::ModalStateCls& s)
{
    juce::String t;
    if (s.feedMode == Interpreter::feedInverseTimeMode)
        t << "Finv ";
    else if (s.feedMode == Interpreter::feedPerMinuteMode)
        t << "F" << juce::String (s.FromMM (s.feedPerMinute), 1);
    else if (s.feedMode == Interpreter::feedPerRevMode)
        t << "F" << juce::String (s.FromMM (s.feedPerRev), 1);
    t << " S" << juce::String ((juce::int64) std::llround (s.spindleRpm));
    // Tool 0 shows as T0; a negative number leaves the word out.
    if (s.currentTool >= 0)
        t << " T" << juce::String (s.currentTool);
    return t;
}
}
