#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** An H-bot (or CoreXY) frame: one belt couples two motors so that turning both
    the same way moves X and turning them against each other moves Y; the same
    pairing drives U and V with motors 6 and 7. Z, A, B, C and W are direct.
    Linear, so it never fails (non-finite inputs pass through the formulas).
    No parameters. */
class Kinematics_HBot : public KinematicsKind<Kinematics_HBot, 100>
{
public:
    void SetParameters (const Parameters&) override {}
    void GetParameters (Parameters&) const override {}
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;
};
