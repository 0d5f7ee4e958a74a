/*  Shapes: G6 follows the captured shapes, G6.1 deletes them, G6.2 H2 turns a
    text into letter outlines, and RedirectCmds records the moves of a shape
    subroutine (G6.2 H1) as shape vertices instead of executing them.

    The shape list lives in the modal state and is read by the 3D view from its
    own thread: every access holds the list's write lock. */

#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/AppServices.h"
#include "core/AxisLetters.h"
#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>

namespace Interpreter
{

namespace
{
    using namespace FeatureWords;

    /** Appends an empty shape unless the last one is empty already (the caller
        holds the write lock). */
    void StartNewShape (Corvantix::PolyList& shapes)
    {
        // Reusing an empty last shape means that G80 or G9 followed by G0 adds one shape, not two.
        // On return the list ends in an empty shape, ready for the next vertex.
        Corvantix::Poly* last = shapes.GetLastPolyOrNull();
        if (last == nullptr || last->GetCount() > 0)
            shapes.AddPoly (new Corvantix::Poly());
    }

    /** The axis words with absent axes 0, converted by the given units. */
    POSITION WordsOrZero (const LineParseTypes::Block& block, int32_t units)
    {
        return ModalStateCls::PositionToMM (units, WordsToPosition (block, 0.0));
    }

    // RedirectCmds reports the words still in the block at its end, so a branch that has used the
    // axis words must take them out this way.
    void ConsumeAxisWords (LineParseTypes::Block& block) { Consume (block, axisLetterText); }

    /** The ends of a move to an absolute position of a shape: axes the position
        leaves undefined stay where they are, and its X is a position, not a
        diameter word. */
    int ShapeTargetEnds (FeatureHostCls& host, bool g53, const POSITION& target, POSITION& programEnd,
                         POSITION& machineEnd)
    {
        ModalStateCls& state = host.FeatureState();
        POSITION words (target);
        // A shape vertex with X 12.5 is passed on as 25 and comes back from FindEndPos as 12.5.
        // With G53 the value is passed as it is.
        if (! g53 && state.latheMode == latheDiameter)
            words[0] = words.Get (0) * 2.0;     // FindEndPos halves an X word in diameter mode
        POSITION given;
        // NaN stands for "not given" in the polar angle and distance, so the target is taken from
        // the axis words alone.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return MoveGeometryCls::FindEndPos (state, host.FeatureErrorSite(), g53, false, false, nan, nan, words,
                                            programEnd, machineEnd, given);
    }
}

//==============================================================================
int BlockFeaturesCls::execShapes (FeatureHostCls& host, int code)
{
    if (host.FeatureHasCmdSink())
        host.FeatureCountCommand();

    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    switch (code)
    {
        case GCode::G6:
            return followShapes (host);

        case GCode::G6_1:
            // The snapshot is taken before the shapes are cleared and the motion mode changes, so
            // it still sees the state from before this block.
            state.SaveModalSnapshot();
            state.ClearShapes();
            state.motionMode = GCode::G6_1;
            block.G[groupMotion] = -1;
            return 0;

        case GCode::G6_2:
        {
            state.SaveModalSnapshot();
            int32_t h = 0;
            // H has to be present and round to 1 or 2. H1 adds no shape here and only sets the
            // motion mode below; H2 also runs textShapes.
            if (! Has (block, 'H') || ! RoundToInt (Get (block, 'H'), h) || (h != 1 && h != 2))
                return site.Report ("ExecCode", "Invalid number %s", "H");
            if (h == 2 && textShapes (host) != 0)
                return site.Report ("ExecCode");
            state.motionMode = GCode::G6_2;
            // Setting a group to -1 marks its G code as handled. The same convention is used for
            // the other groups in these methods.
            block.G[groupMotion] = -1;
            // The words may be taken out only now, because textShapes reads the axis words and P,
            // R, D and Q from the block itself.
            ConsumeAxisWords (block);
            Consume (block, "HPRDQ");
            return 0;
        }

        default:
            return site.Report ("ExecCode", "Not implemented in this version");
    }
}

// Prepares the state that redirectMotion works on. The offset given here is added to the vertices
// it records, and the empty shape gives a subroutine that begins with G1, G2 or G3 instead of G0 a
// shape to append to.
void BlockFeaturesCls::StartShapeCapture (ModalStateCls& state, const POSITION& startOffset)
{
    state.SaveModalSnapshot();
    state.captureStartOffset = startOffset;
    const juce::ScopedWriteLock guard (state.shapeList.GetLock());
    StartNewShape (state.shapeList);
}

// Runs through the shape list in order: a rapid move to a shape's first vertex, then a feed move
// or an arc to each further one. The block's X, Y and Z are not a target but a shift of all
// shapes. An error ends the loop at once; moves already passed to the host are not taken back
// here.
int BlockFeaturesCls::followShapes (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();

    const bool g53 = block.G[groupNonModal] == GCode::G53;
    if (g53)
        block.G[groupNonModal] = -1;

    // Absent words count as 0, so a shift of X5 alone moves a vertex at X10 Y3 to X15 Y3. The
    // other six axes are not shifted.
    POSITION offset;
    offset.SetZero();
    offset.SetXYZ (state.VectorToMM (WordsToXYZ (block, 0.0)));

    // While UVW is copied to XYZ by the axis map, an arc vertex is followed as one straight feed
    // to its end point. G53 moves are exempt and keep their arcs.
    const bool arcsAsLines = ! g53 && state.axisMapEnabled && state.axisMapMode == axisMapCopyUVWToXYZ;

    {
        // The lock is held across all the moves, which keeps the shape and vertex pointers below
        // valid while the host works. The early returns release it through the scope.
        const juce::ScopedWriteLock guard (state.shapeList.GetLock());
        for (int s = 0; s < state.shapeList.GetCount(); ++s)
        {
            const Corvantix::Poly* shape = state.shapeList.GetPoly (s);
            // StartNewShape can leave an empty shape at the end of the list, which has no first
            // vertex to go to.
            if (shape == nullptr || shape->GetCount() == 0)
                continue;

            // Holds the start point for the next arc. It has no value before the first vertex,
            // which is harmless because vertex 0 is reached by a straight move whatever its
            // direction says.
            POSITION previous;
            for (int i = 0; i < shape->GetCount(); ++i)
            {
                const Corvantix::Vertex* v = shape->GetVertex (i);
                POSITION programEnd, machineEnd;
                // The ends are worked out one vertex at a time, after the move before it, since
                // undefined axes are filled in from the current state.
                if (ShapeTargetEnds (host, g53, v->end + offset, programEnd, machineEnd) != 0)
                    return host.FeatureErrorSite().Report ("ExecCode");

                int result = 0;
                if (i == 0)
                    result = host.FeatureStraight (g53, true, programEnd, machineEnd);
                else if (v->direction == 0 || arcsAsLines)
                    result = host.FeatureStraight (g53, false, programEnd, machineEnd);
                else
                {
                    // With G53 the arc's start and end are both machine positions, otherwise both
                    // are program positions. The centre gets the same shift as the end, or the
                    // radius would no longer fit.
                    const POSITION& end = g53 ? machineEnd : programEnd;
                    result = host.FeatureArc (g53, v->plane, v->direction, previous, end,
                                              v->centre + offset.GetXYZ(), programEnd, machineEnd);
                }
                if (result != 0)
                    return host.FeatureErrorSite().Report ("ExecCode");
                previous = g53 ? machineEnd : programEnd;
            }
        }
    }

    // Reached only when the moves have all succeeded; after an error the motion code and the axis
    // words are still in the block.
    state.motionMode = GCode::G6;
    block.G[groupMotion] = -1;
    Consume (block, "XYZ");
    return 0;
}

int BlockFeaturesCls::textShapes (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    // P and R hold the number of a string parameter, not the text: P5 reads string 5 of the host's
    // locals, P1000 string 1000 of the modal state's parameters. A word that is not finite, can't
    // be rounded or is below 1 gives an empty string, not an error.
    auto textAt = [&host, &state] (double word)
    {
        int32_t n = 0;
        if (! std::isfinite (word) || ! RoundToInt (word, n) || n < 1)
            return std::string();
        return (n >= 1000 ? state.parameters : host.FeatureLocals()).GetParamString (n);
    };

    // The height is the Q word: without it the size of the letters would be a guess.
    if (! Has (block, 'Q'))
        return site.Report ("ExecCode", "Command '%s' without required '%s' word", "G06.2 H2", "Q");
    const double height = state.ToMM (Get (block, 'Q'));
    // Written as a negated comparison so that NaN is refused along with zero and negative heights.
    if (! (height > 0.0))
        return site.Report ("ExecCode", "Invalid number %s", "Q");

    const std::string text = textAt (Get (block, 'P'));
    const std::string font = textAt (Get (block, 'R'));
    const POSITION origin = WordsOrZero (block, state.units);
    int32_t d = 0;
    // An absent D, or one that rounds to 0 or less, leaves this false.
    const bool open = Has (block, 'D') && RoundToInt (Get (block, 'D'), d) && d > 0;

    // The outlines are made before the lock is taken: the font engine works on
    // the message thread, which may be waiting to read the shapes.
    Corvantix::PolyList outlines;
    outlines.AddText (Corvantix::StdToJuceString (text), Corvantix::StdToJuceString (font), false, height, 1.0,
                      false, origin, open, false);

    const juce::ScopedWriteLock guard (state.shapeList.GetLock());
    // Each outline is moved out of the local list, so ownership passes to the shape list without a
    // copy. Empty ones are dropped, and the shapes already captured stay in front of the new ones.
    while (outlines.GetCount() > 0)
    {
        std::unique_ptr<Corvantix::Poly> poly = outlines.TakeFirstPoly();
        if (poly != nullptr && poly->GetCount() > 0)
            state.shapeList.AddPoly (std::move (poly));
    }
    return 0;
}

//==============================================================================
int BlockFeaturesCls::RedirectCmds (FeatureHostCls& host)
{
    // Works by elimination: redirectModal and redirectMotion take out what they handle, and
    // whatever is left in the block is an error. The modal part runs first, so units, plane,
    // distance mode or offset given on a line already apply to the move on that line.
    static const char* const tag = "RedirectCmds";
    LineParseTypes::Block& block = host.FeatureBlock();
    const BlockErrorSite site = host.FeatureErrorSite();

    if (redirectModal (host) != 0)
        return 1;

    // Comments take effect only with a command sink. "clear" must be the whole comment, while
    // "print,width" logs "width", the part after the six characters of the prefix; case is ignored
    // in both.
    if (host.FeatureHasCmdSink())
        for (int i = 0; i < block.Comments.GetCount(); ++i)
        {
            const std::string& comment = block.Comments.GetAtRef (i);
            if (Corvantix::StrCompareNoCase (comment, "clear") == 0)
                Corvantix::GetAppServices().LogClear();
            else if (Corvantix::StrCompareNoCaseN (comment, "print,", 6) == 0)
            {
                std::string text = comment.substr (6);
                host.FeatureMainState().ExpandPlaceholders (text);
                Corvantix::GetAppServices().LogAppendString (text, true);
            }
        }

    if (redirectMotion (host) != 0)
        return site.Report (tag);

    for (int g = 0; g < LineParseTypes::gGroupCount; ++g)
        if (block.G[g] >= 0)
            return site.Report (tag, "Command '%s' can not be used here", GCodeText (block.G[g]).c_str());
    // Neither helper handles M codes, so any M code in the subroutine ends up here.
    for (int m = 0; m < LineParseTypes::mGroupCount; ++m)
        if (block.M[m] >= 0)
            return site.Report (tag, "Command '%s' can not be used here", MCodeText (block.M[m]).c_str());

    // A line number needs no command, so it is dropped before the search for unused words.
    block.NPresent = false;
    const std::string unused = WordLetters (block);
    if (! unused.empty())
        return site.Report (tag, "Word '%s' without command that uses it", unused.c_str());
    return 0;
}

// Writes the modes to the capture members of the state, so a G20 or G91 inside the shape
// subroutine leaves the units and distance mode of normal execution alone.
int BlockFeaturesCls::redirectModal (FeatureHostCls& host)
{
    static const char* const tag = "RedirectCmds";
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    // Stores the value and clears the group only if the code matches. In the chains below, ||
    // stops at the first match; if none matches, leftOver tells an empty group, which is fine,
    // from a code that is not supported here.
    auto take = [&block] (int group, int code, int32_t& member, int32_t value)
    {
        if (block.G[group] != code)
            return false;
        member = value;
        block.G[group] = -1;
        return true;
    };
    auto leftOver = [&block] (int group) { return block.G[group] >= 0; };

    if (! (take (groupUnits, GCode::G20, state.captureUnits, unitsInches) || take (groupUnits, GCode::G70, state.captureUnits, unitsInches)
           || take (groupUnits, GCode::G21, state.captureUnits, unitsMillimetres)
           || take (groupUnits, GCode::G71, state.captureUnits, unitsMillimetres))
        && leftOver (groupUnits))
        return site.Report (tag, "Unexpected");

    if (! (take (groupPlane, GCode::G17, state.capturePlane, planeXY) || take (groupPlane, GCode::G19, state.capturePlane, planeYZ)
           || take (groupPlane, GCode::G18, state.capturePlane, planeZX))
        && leftOver (groupPlane))
        return site.Report (tag, "Unexpected");

    if (! (take (groupDistance, GCode::G90, state.captureDistanceMode, distanceAbsolute)
           || take (groupDistance, GCode::G91, state.captureDistanceMode, distanceIncremental))
        && leftOver (groupDistance))
        return site.Report (tag, "Unexpected");
    if (! (take (groupDistanceIJK, GCode::G90_1, state.captureDistanceModeIJK, distanceAbsolute)
           || take (groupDistanceIJK, GCode::G91_1, state.captureDistanceModeIJK, distanceIncremental))
        && leftOver (groupDistanceIJK))
        return site.Report (tag, "Unexpected");
    if (! (take (groupDistanceABC, GCode::G90_2, state.captureDistanceModeABC, distanceAbsolute)
           || take (groupDistanceABC, GCode::G91_2, state.captureDistanceModeABC, distanceIncremental))
        && leftOver (groupDistanceABC))
        return site.Report (tag, "Unexpected");

    // G9 starts a new shape and replaces the offset. Units were handled above, so G20 G9 X1 gives
    // 25.4 mm; axes without a word get 0 and don't keep their old offset.
    if (block.G[groupNonModal] == GCode::G9)
    {
        {
            const juce::ScopedWriteLock guard (state.shapeList.GetLock());
            StartNewShape (state.shapeList);
        }
        if (AnyAxisWord (block))
            state.captureOffset = WordsOrZero (block, state.captureUnits);
        else
            state.captureOffset.SetZero();
        // A move on the same line finds no axis words after this: they belong to the offset.
        ConsumeAxisWords (block);
        block.G[groupNonModal] = -1;
    }

    if (block.G[groupAxisOffset] == GCode::G52)
    {
        state.captureOffset = WordsOrZero (block, state.captureUnits);
        ConsumeAxisWords (block);
        block.G[groupAxisOffset] = -1;
    }
    else if (block.G[groupAxisOffset] == GCode::G52_1)
    {
        // Only the offset of G9 and G52 is reset; captureStartOffset stays in force.
        state.captureOffset.SetZero();
        block.G[groupAxisOffset] = -1;
    }
    else if (leftOver (groupAxisOffset))
        return site.Report (tag, "Unexpected");

    return 0;
}

// Turns G0 to G3 into vertices and advances programPos without moving anything. Other motion codes
// return 0 untouched, which leaves them for RedirectCmds to report.
int BlockFeaturesCls::redirectMotion (FeatureHostCls& host)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();
    const int code = block.G[groupMotion];

    if (code == GCode::G80)
    {
        const juce::ScopedWriteLock guard (state.shapeList.GetLock());
        StartNewShape (state.shapeList);
        block.G[groupMotion] = -1;
        return 0;
    }
    if (code != GCode::G0 && code != GCode::G1 && code != GCode::G2 && code != GCode::G3)
        return 0;

    if (Has (block, '@') || Has (block, '^'))
        return site.Report ("FixRedirectPos", "Command '%s' can not be used here", "POLAR");

    // NaN marks an axis as not given, which 0 could not do here because 0 is a valid target.
    const POSITION words = WordsToPosition (block, std::numeric_limits<double>::quiet_NaN());
    // The arc below needs the point it starts from, and FixRedirectPos overwrites programPos in
    // the next step.
    const POSITION start = state.programPos;
    if (MoveGeometryCls::FixRedirectPos (state, words, state.programPos) != 0)
        return 1;
    // The shift goes into the vertex but not into programPos, so it can't add up from move to
    // move. With a capture offset of X10 and a start offset of X5, a move to X3 is stored as X18
    // while programPos stays at X3.
    const POSITION shift = state.captureOffset + state.captureStartOffset;
    const POSITION vertexEnd = state.programPos + shift;

    if (code == GCode::G0 || code == GCode::G1)
    {
        const juce::ScopedWriteLock guard (state.shapeList.GetLock());
        // G0 opens a shape and its end becomes the first vertex, the one followShapes reaches by a
        // rapid move. G1 extends the current shape.
        if (code == GCode::G0)
            StartNewShape (state.shapeList);
        state.shapeList.GetLastPoly()->AddVertex (Corvantix::Vertex (vertexEnd));
        block.G[groupMotion] = -1;
        ConsumeAxisWords (block);
        return 0;
    }

    const int direction = code == GCode::G2 ? -1 : 1;
    // Offsets and target are converted here with the capture units, as the centre is calculated in
    // millimetres.
    const VECTOR ijk = ModalStateCls::VectorToMM (state.captureUnits, WordsToIJK (block, std::numeric_limits<double>::quiet_NaN()));
    const double r = ModalStateCls::ToMM (state.captureUnits, Get (block, 'R'));
    const VECTOR axisWords = ModalStateCls::PositionToMM (state.captureUnits, words).GetXYZ();
    VECTOR centre;
    // Start, end and centre are all still unshifted at this point; the centre gets its shift when
    // the vertex is built. If no centre is found, no vertex is added.
    if (MoveGeometryCls::CalculateArcCenter (site, state.capturePlane, state.captureDistanceModeIJK, axisWords, r,
                                             start.GetXYZ(), state.programPos.GetXYZ(), direction, ijk, centre) != 0)
        return 1;

    {
        const juce::ScopedWriteLock guard (state.shapeList.GetLock());
        Corvantix::Vertex vertex (vertexEnd, centre + shift.GetXYZ(), direction);
        // The plane is kept with the vertex because followShapes runs the arc in that plane,
        // whichever one is active by then.
        vertex.plane = static_cast<std::int8_t> (state.capturePlane);
        state.shapeList.GetLastPoly()->AddVertex (vertex);
    }
    block.G[groupMotion] = -1;
    ConsumeAxisWords (block);
    Consume (block, "IJKR");
    return 0;
}

} // namespace Interpreter
