#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** A rotary table turning about the Z axis with its centre at X0 Y0: the work
    X/Y are the motor X/Y turned by the table angle C (input element 5, degrees),
    so that the tool follows a part that turns with the table. C and the other
    axes are direct. Never fails. No parameters. */
class Kinematics_RotaryC : public KinematicsKind<Kinematics_RotaryC, 500>
{
public:
    void SetParameters (const Parameters&) override {}
    void GetParameters (Parameters&) const override {}
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;
};
