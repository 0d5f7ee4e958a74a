#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** The direct mapping: every motor drives its own axis, so both transforms copy
    all nine values (non-finite ones included) and always succeed. The only kind
    a machine has unless the settings name another. No parameters. */
class Kinematics_Trivial : public KinematicsKind<Kinematics_Trivial, 1>
{
public:
    void SetParameters (const Parameters&) override {}
    void GetParameters (Parameters&) const override {}
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;
};
