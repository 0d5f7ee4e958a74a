#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** A two-wire plotter (bipod): two motors on a wall, motor 1 at the origin and
    motor 2 at X = D, each winding a wire to the effector. Motor coordinate 0 is
    the wire length of motor 1, motor coordinate 1 that of motor 2; work Y is the
    effector's distance from the line through the motors, on the side where the
    wires hold it (Y ≥ 0). Axes 2 to 8 are direct.

    One parameter, the motor distance D (mm, default 100). A non-positive or
    non-finite D fails both transforms; wire lengths that do not meet fail
    MotorToWork; a work position on the far side of the motors' line (Y < 0),
    which no wire length reaches, fails WorkToMotor. */
class Kinematics_Bipod : public KinematicsKind<Kinematics_Bipod, 200>
{
public:
    static constexpr double defaultMotorDistance = 100.0;

    void SetParameters (const Parameters& values) override;
    void GetParameters (Parameters& values) const override;
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;

    double GetMotorDistance() const noexcept { return motorDistance; }

private:
    bool hasUsableDistance() const noexcept;

    double motorDistance = defaultMotorDistance;
};
