/*  The threading cycle G76: the checks of the block, the thread record, and
    the generated subroutine of passes. It keeps no state between blocks. */

#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/NumberUtils.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/exec/ThreadCycle.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/run/GMCodeTables.h"

#include <cmath>

namespace Interpreter
{

namespace
{
    using namespace FeatureWords;

    constexpr double pi = 3.141592653589793;
}

// Runs in three stages: modal checks, then threadWords to turn the block's words into millimetres
// and flags, then generation of the subroutine text. Each failure is reported and answered before
// the modal motion mode changes.
int BlockFeaturesCls::ExecThreadCycle (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    if (state.toolCompMode != toolCompOff)
        return site.Report ("ExecCode", "Cycle is invalid with_tool compensation");
    // Only G94-style feed passes; the message names G93 for inverse time and G95 for whatever
    // other mode is active.
    if (state.feedMode != feedPerMinuteMode)
        return site.Report ("ExecCode", "Cycle is invalid with feed mode %s",
                            state.feedMode == feedInverseTimeMode ? "G93" : "G95");

    ThreadCycleData data;
    if (threadWords (host, data) != 0)
        return 1;

    std::vector<ThreadPass> passes;
    // The pass limit is tested before any text is generated, so a cut that is too shallow for its
    // depth ends here with an error.
    if (! ComputeThreadPasses (data, passes))
        return site.Report ("ExecCode", "Cycle needs more than %d passes", maxThreadPasses);

    CycleProgramWriter out (data.g53);
    GenThreadCycleCode (out, data);
    // The writer is asked only after generation whether it ran out of lines, so text that was cut
    // short never reaches the queue.
    if (out.Full())
        return site.Report ("ExecCode", "Cycle program is longer than %s lines",
                            std::to_string (out.GetMaxLines()).c_str());

    if (queueCycle (host, "turn_", 0, out.GetText()) != 0)
        return site.Report ("ExecCode");

    // These changes come after queueCycle has succeeded. G76 becomes the modal motion, while the
    // block's own motion code and words are cleared because the queued subroutine now stands for
    // them.
    state.motionMode = GCode::G76;
    block.G[groupMotion] = -1;
    Consume (block, "XZPIJKRQLEAH");
    return 0;
}

// Fills data from the block and answers 0, or 1 after reporting. The steps depend on each other:
// the end position is needed for the taper limit, and the depth must be in its final form before A
// is turned into a taper. Words left out keep the values data came with.
int BlockFeaturesCls::threadWords (FeatureHostCls& host, ThreadCycleData& data)
{
    static const char* const tag = "ExecCode";
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    data.g53 = block.G[groupNonModal] == GCode::G53;
    // The G53 is used up here and survives only as data.g53, which also picks machine or program
    // coordinates for both start and end.
    if (data.g53)
        block.G[groupNonModal] = -1;
    data.start = data.g53 ? state.machinePos : state.programPos;
    data.feedOverride = state.feedOverrideEnabled;
    data.cancelDiameterMode = state.latheMode == latheDiameter;
    data.cancelPolarMode = state.polarMode != 0;

    if (! Has (block, 'Z'))
        return site.Report (tag, "Cycle is invalid without %s word", "Z");

    POSITION words;
    double angle = 0.0, distance = 0.0;
    // Axes without a word go in as NaN, so that an axis left out can be told from one programmed
    // as 0.
    if (state.GetPolarWords (WordsToPosition (block, std::numeric_limits<double>::quiet_NaN()), Get (block, '^'),
                             Get (block, '@'), words, angle, distance))
        return site.Report (tag);
    double angleMM = 0.0, distanceMM = 0.0;
    const POSITION wordsMM = state.WordsToMM (words, angle, distance, angleMM, distanceMM);
    POSITION programEnd, machineEnd, given;
    if (MoveGeometryCls::FindEndPos (state, site, data.g53, true, false, angleMM, distanceMM, wordsMM, programEnd,
                                     machineEnd, given) != 0)
        return site.Report (tag);
    data.end = data.g53 ? machineEnd : programEnd;

    auto required = [&] (char letter, bool positive, double& value)
    {
        const char text[2] = { letter, 0 };
        if (! Has (block, letter))
            return site.Report (tag, "Cycle is invalid without %s word", text);
        value = state.ToMM (Get (block, letter));
        if (positive && value < 0.0)
            return site.Report (tag, "Cycle is invalid when %s is less than %s", text, "0.0");
        return 0;
    };
    if (required ('P', true, data.pitch) != 0 || required ('I', false, data.crestOffset) != 0
        || required ('J', true, data.firstDepth) != 0 || required ('K', true, data.threadDepth) != 0)
        return 1;

    // In diameter mode the X-related words are diameters and are halved to radial distances: K2 in
    // millimetres gives a thread depth of 1. The pitch runs along the thread and stays as
    // programmed.
    if (state.latheMode == latheDiameter)
    {
        data.crestOffset /= 2.0;
        data.firstDepth /= 2.0;
        data.threadDepth /= 2.0;
    }
    const double length = data.end.Get (2) - data.start.Get (2);

    if (Has (block, 'R'))
    {
        data.degression = Get (block, 'R');
        if (data.degression < 1.0)
            return site.Report (tag, "Cycle is invalid when %s is less than %s", "R", "1.0");
    }
    if (Has (block, 'Q'))
        data.compoundAngle = Get (block, 'Q') * pi / 180.0;

    if (Has (block, 'L'))
    {
        // The range is checked before rounding, so -0.2 is refused although it would round to 0.
        // Bit 1 asks for the entry taper and bit 2 for the exit taper: L2.5 rounds to 3 and sets
        // both.
        const double l = Get (block, 'L');
        if (l < 0.0)
            return site.Report (tag, "Cycle is invalid when %s is less than %s", "L", "0");
        if (l > 3.0)
            return site.Report (tag, "Cycle is invalid when %s is greater than %s", "L", "3");
        const int bits = static_cast<int> (std::round (l));
        data.entryTaper = (bits & 1) != 0;
        data.exitTaper = (bits & 2) != 0;
    }

    // A taper may take at most half the thread, so that entry and exit tapers together still fit.
    // A travel from Z0 to Z-20 gives a limit of 10.
    const double halfLength = std::fabs (length) / 2.0;
    // E and A both define the same taper, one as a length and the other as an angle, so a block
    // may carry only one.
    if (Has (block, 'E') && Has (block, 'A'))
        return site.Report (tag, "Cycle is invalid with %s word", "E");
    if (Has (block, 'E'))
    {
        data.taper = state.ToMM (Get (block, 'E'));
        if (std::fabs (data.taper) > halfLength)
            return site.Report (tag, "Cycle is invalid when %s is greater than %s", "E",
                                Corvantix::FormatDouble (halfLength, 6, true).c_str());
    }
    else if (Has (block, 'A'))
    {
        // Uses the depth after the diameter halving: a radial depth of 1 with A45 gives a taper of
        // 1.
        data.taper = data.threadDepth * std::tan (Get (block, 'A') * pi / 180.0);
        if (std::fabs (data.taper) > halfLength)
            return site.Report (tag, "Cycle is invalid with %s word", "A");
    }

    if (Has (block, 'H'))
    {
        int32_t h = 0;
        const bool fits = RoundToInt (Get (block, 'H'), h);
        // When the value does not fit an integer, h is not consulted and the sign of the word
        // itself decides which message is given.
        if ((fits && h < 0) || (! fits && Get (block, 'H') < 0.0))
            return site.Report (tag, "Cycle is invalid when %s is less than %s", "H", "0");
        if (! fits || h >= maxThreadPasses)
            return site.Report (tag, "Cycle is invalid when %s is greater than %s", "H",
                                std::to_string (maxThreadPasses - 1).c_str());
        data.springPasses = h;
    }
    return 0;
}

} // namespace Interpreter
