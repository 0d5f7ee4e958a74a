#pragma once

namespace Corvantix::ExpressionUtils
{
/** Where the "jog" built-in leaves its request: the application's jog
    device, which carries it out on its own pass. The evaluator part knows
    nothing of the motion engine, so the device is reached through this
    interface (DeviceServices::GetJog); without one the built-in does nothing.
    May be called from any evaluating thread. Not deleted through this
    interface. */
class ScriptJogSink
{
public:
    /** step: one incremental move (the components beyond ±0.5 are kept),
        else a continuous jog with direction as velocity factors that lasts
        while new requests keep coming. speed in units/s; value is the step
        size of a step jog, the rounding step of a continuous one. */
    virtual void SetScriptJog (int step, const double direction[9], double speed, double value) = 0;

    /** The operator's current jog speed (units/s), step and rounding (units),
        which the built-in uses for its requests. */
    virtual void GetCurrentJog (double& speed, double& step, double& round) const = 0;

protected:
    ~ScriptJogSink() = default;
};
}
