#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/Random.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/run/GMCodeTables.h"

namespace Interpreter
{

BlockFeaturesCls::BlockFeaturesCls()
{
    SplineEnd.SetZero();
    Continuation.SetZero();
}

BlockFeaturesCls::~BlockFeaturesCls() = default;

void BlockFeaturesCls::ResetRun()
{
    Dialog.Clear();
    Cycle.Reset();
}

bool BlockFeaturesCls::HandlesMotion (int code) noexcept
{
    switch (code)
    {
        case GCode::G5: case GCode::G5_1: case GCode::G5_2: case GCode::G5_3:                     // splines
        case GCode::G6: case GCode::G6_1: case GCode::G6_2: case GCode::G6_3:                     // shapes
        case GCode::G12: case GCode::G13: case GCode::G72: case GCode::G72_1: case GCode::G72_2:       // pocket, facing, profile, pocket
        case GCode::G73: case GCode::G74: case GCode::G75: case GCode::G76: case GCode::G77: case GCode::G78: case GCode::G79:
        case GCode::G80: case GCode::G81: case GCode::G82: case GCode::G83: case GCode::G84: case GCode::G85: case GCode::G86: case GCode::G87: case GCode::G88: case GCode::G89:
            return true;
        default:
            return false;
    }
}

namespace
{
    /** The canned-cycle codes whose blocks fill the cycle state (drilling,
        pocket, facing). */
    bool UsesCycleState (int code) noexcept
    {
        switch (code)
        {
            case GCode::G12: case GCode::G13: case GCode::G72: case GCode::G73: case GCode::G74:
            case GCode::G81: case GCode::G82: case GCode::G83: case GCode::G84: case GCode::G85:
            case GCode::G86: case GCode::G87: case GCode::G88: case GCode::G89:
                return true;
            default:
                return false;
        }
    }
}

void BlockFeaturesCls::EndCycleOnOtherMotion (int code, int callDepth)
{
    if (code == Cycle.code || Cycle.callDepth < callDepth)
        return;
    // Another cycle code goes on with the cycles: G98 still returns to the
    // level before the first of them. G80 and any other motion end them.
    if (UsesCycleState (code))
        Cycle.ResetForAnotherCode();
    else
        Cycle.Reset();
}

int BlockFeaturesCls::ExecMotion (FeatureHostCls& host, int code)
{
    if (code >= GCode::G5 && code <= GCode::G5_3)
        return execSpline (host, code);
    if (code >= GCode::G6 && code <= GCode::G6_3)
        return execShapes (host, code);
    return execCycleCode (host, code);
}

std::string BlockFeaturesCls::CycleSubroutineName (const char* prefix, int code, int callDepth, int line)
{
    // The random part only keeps names of blocks met again (loops, repeated
    // calls) apart from the entries still registered.
    const auto random = static_cast<unsigned> (Corvantix::RandomDouble01() * 16777215.0) % 10000u;
    return std::string (prefix) + std::to_string (code) + "_" + std::to_string (callDepth) + "."
           + std::to_string (line) + "_" + std::to_string (random);
}

} // namespace Interpreter
