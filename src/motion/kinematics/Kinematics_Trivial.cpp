/*
 * Both transforms hand the whole axis array to CopyAxes from index 0 and report success
 * unconditionally.
 */
#include "motion/kinematics/Kinematics_Trivial.h"

bool Kinematics_Trivial::MotorToWork (const double motor[axisCount], double work[axisCount]) const
{
    CopyAxes (motor, work, 0);
    return true;
}

bool Kinematics_Trivial::WorkToMotor (const double work[axisCount], double motor[axisCount]) const
{
    CopyAxes (work, motor, 0);
    return true;
}
