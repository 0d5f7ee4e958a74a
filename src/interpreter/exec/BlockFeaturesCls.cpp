#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/Random.h"
#include "interpreter/exec/FeatureWords.h"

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
        case 50: case 51: case 52: case 53:                     // splines
        case 60: case 61: case 62: case 63:                     // shapes
        case 120: case 130: case 720: case 721: case 722:       // pocket, facing, profile, pocket
        case 730: case 740: case 750: case 760: case 770: case 780: case 790:
        case 800: case 810: case 820: case 830: case 840: case 850: case 860: case 870: case 880: case 890:
            return true;
        default:
            return false;
    }
}

void BlockFeaturesCls::EndCycleOnOtherMotion (int code, int callDepth)
{
    if (code != Cycle.code && Cycle.callDepth >= callDepth)
        Cycle.Reset();
}

int BlockFeaturesCls::ExecMotion (FeatureHostCls& host, int code)
{
    if (code >= 50 && code <= 53)
        return execSpline (host, code);
    if (code >= 60 && code <= 63)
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
