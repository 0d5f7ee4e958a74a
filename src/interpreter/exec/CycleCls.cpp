/*
 * Puts the cycle state back to its starting values, either completely or with the initial level,
 * its axis and its G53 flag carried over.
 */
#include "interpreter/exec/CycleCls.h"

namespace Interpreter
{

// The constructor relies on this for its initial values, since the fields have no initialisers: a
// new field must be set here too.
void CycleCls::Reset()
{
    kind = kindNone;
    count = 0;
    callDepth = -1;
    code = -1;
    feed = undefined;
    speed = undefined;
    plane = 0;
    g53 = false;
    axis = 2;
    rValue = undefined;
    depthValue = undefined;
    initialLevel = undefined;
    initialAxis = -1;
    initialG53 = false;
    rLevel = undefined;
    bottomLevel = undefined;
    returnLevel = undefined;
    clearLevel = undefined;
    riseLevel = undefined;
    hole.SetUndefined();
    increment.SetZero();
    // Still one pass: the drilling generator takes max(1, repeat).
    repeat = 0;
    spindleBefore = spindleNone;
    plunge = plungeStraight;
    peck = undefined;   // "none stored": a pecking or tapping block must give Q or K
    // Zero makes the pecking plunges use min(q / 2, 0.2), so a 0.3 mm peck gets 0.15.
    clearance = 0.0;
    fullRetractDepth = 0.0;
    startOffset = 0.0;
    dwell = 0.0;
    spindleBottom = spindleNone;
    retract = 0;
    spindleAfter = spindleNone;
    clockwise = false;
    width = undefined;
    height = undefined;
    levelStep = 0.0;
    plungeFeed = 0.0;
    toolRadius = undefined;
    stepover = undefined;
    allowance = 0.0;
    rampAngle = 0.0;
    cancelDiameterMode = false;
    cancelPolarMode = false;
}

void CycleCls::ResetForAnotherCode()
{
    // Saved first because Reset() overwrites all three.
    const double level = initialLevel;
    const int32_t levelAxis = initialAxis;
    const bool levelG53 = initialG53;
    Reset();
    initialLevel = level;
    initialAxis = levelAxis;
    initialG53 = levelG53;
}

} // namespace Interpreter
