#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** A fourth axis that turns the part about X (A) or Y (B). Both transforms copy
    all nine values: the axis is driven directly. The one parameter, the height
    of the rotation centre above zero (mm, default 0), is kept for the settings
    and does not enter the transforms. Instantiated once per axis; see the
    aliases Kinematics_RotaryA (id 800) and Kinematics_RotaryB (id 810). */
template <int32_t kindTypeId>
class Kinematics_SingleRotary : public KinematicsKind<Kinematics_SingleRotary<kindTypeId>, kindTypeId>
{
public:
    using Parameters = KinematicsBase::Parameters;
    static constexpr int axes = KinematicsBase::axisCount;

    void SetParameters (const Parameters& values) override
    {
        double* const fields[] = { &centreHeight };
        KinematicsBase::TakeExactly (values, fields, 1);
    }

    void GetParameters (Parameters& values) const override { KinematicsBase::WriteInto (values, &centreHeight, 1); }

    bool MotorToWork (const double motor[axes], double work[axes]) const override
    {
        KinematicsBase::CopyAxes (motor, work, 0);
        return true;
    }

    bool WorkToMotor (const double work[axes], double motor[axes]) const override
    {
        KinematicsBase::CopyAxes (work, motor, 0);
        return true;
    }

    double GetCentreHeight() const noexcept { return centreHeight; }

private:
    double centreHeight = 0.0;
};

/** Fourth axis A turning about X. */
using Kinematics_RotaryA = Kinematics_SingleRotary<800>;
/** Fourth axis B turning about Y. */
using Kinematics_RotaryB = Kinematics_SingleRotary<810>;
