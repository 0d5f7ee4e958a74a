#pragma once

/** What a controller of the maker's family needs of the application above it
    besides the settings record, the machine status record and the motion
    engine's control block: the global named-parameter table, into which bus
    and port replies are written, and the remembered modal spindle, mist and
    flood states, which an emergency stop reported by the device clears.

    The global object implements it (it owns the table and the states); tests
    record the calls. Every call comes on the thread that holds the controller
    lock. */
class ControllerEnvironment
{
public:
    virtual ~ControllerEnvironment() = default;

    /** Writes the named parameter whose name is the decimal number, without
        unit conversion. */
    virtual void SetNumberedParameter (int number, double value) = 0;

    /** The device reports an emergency stop: forgets the remembered spindle
        state (off), mist and flood states (false) for each flag that is set. */
    virtual void ClearModalOutputs (bool spindle, bool mist, bool flood) = 0;
};
