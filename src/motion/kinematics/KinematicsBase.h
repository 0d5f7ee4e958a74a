#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** The interface of a machine kinematics kind: how the machine's motors relate
    to the work coordinates of the nine axes X, Y, Z, A, B, C, U, V, W
    (millimetres for linear axes and every parameter, degrees for rotary axes).

    A kind converts in both directions (MotorToWork, WorkToMotor) and keeps a
    few named numeric parameters, set and read as an array in parameter order.
    The transforms are const and keep no state, so one object may be read by
    several threads at once as long as nobody changes its parameters meanwhile;
    whoever must change the kinematics of a running machine clones the object,
    changes the clone and swaps it in (KinematicsHolder).

    The virtual transforms are the kind's own formulas. The motion code goes
    through the checked forms ToMotor, ToWork and WorkToSteps, which refuse any
    result that is not finite on every axis and never write their output on
    refusal, so that no unreachable or degenerate position can ever become a
    motor command.

    The settings panel of a kind is built by the settings page from the kind's
    type id; the kinematics themselves hold no user-interface object. */
class KinematicsBase
{
public:
    static constexpr int axisCount = 9;
    using Parameters = std::vector<double>;

    virtual ~KinematicsBase() = default;

    /** The kind's type id (positive, unique among the kinds). */
    virtual int32_t GetTypeId() const = 0;
    /** Takes the kind's parameters from values, one element per parameter in
        parameter order; an array of another length leaves them unchanged. */
    virtual void SetParameters (const Parameters& values) = 0;
    /** Writes the kind's parameters into values in parameter order, overwriting
        elements that exist and appending the rest. */
    virtual void GetParameters (Parameters& values) const = 0;
    /** Motor coordinates to work coordinates; false (work untouched) when the
        motor coordinates have no work position. */
    virtual bool MotorToWork (const double motor[axisCount], double work[axisCount]) const = 0;
    /** Work coordinates to motor coordinates; false (motor untouched) when the
        work position cannot be reached. */
    virtual bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const = 0;
    /** Kept for the interface's layout; answers 0 in every kind. */
    virtual int32_t Reserved() const { return 0; }
    /** A new object of the same kind with the same parameters. */
    virtual std::unique_ptr<KinematicsBase> Clone() const = 0;

    /** The name of the registered entry whose id equals GetTypeId, or an empty text. */
    juce::String GetName() const;

    //==============================================================================
    // Checked forms: what the motion code calls.

    /** WorkToMotor whose every motor value is finite; motor is written only then. */
    bool ToMotor (const double work[axisCount], double motor[axisCount]) const;
    /** MotorToWork whose every work value is finite; work is written only then. */
    bool ToWork (const double motor[axisCount], double work[axisCount]) const;
    /** A work position as motor steps: ToMotor, then per axis (motor value +
        motorOffset, in motor units; motorOffset may be null) × stepsPerUnit,
        rounded to the nearest integer with ties to even. False, steps untouched,
        when the position cannot be reached or a count does not fit 32 bits. */
    bool WorkToSteps (const double work[axisCount], const double* motorOffset,
                      const double stepsPerUnit[axisCount], int32_t steps[axisCount]) const;

protected:
    KinematicsBase() = default;
    KinematicsBase (const KinematicsBase&) = default;
    KinematicsBase& operator= (const KinematicsBase&) = default;

    /** Copies values into the count fields only when values holds exactly count elements. */
    static bool TakeExactly (const Parameters& values, double* const* fields, int count);
    /** Writes count values into out, overwriting elements that exist and appending the rest. */
    static void WriteInto (Parameters& out, const double* values, int count);
    /** Copies axes [from, axisCount) of in to out. */
    static void CopyAxes (const double* in, double* out, int from) noexcept;
};
