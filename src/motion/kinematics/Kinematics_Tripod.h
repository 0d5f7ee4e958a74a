#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** A delta robot with rotational joints: three motors on a base swing arms of
    length rf about horizontal axes 120° apart, and three parallelograms of push
    rods of length re carry the effector, whose orientation stays fixed. Motor
    coordinates 0 to 2 are the arm angles (degrees, 0 = horizontal, positive
    downwards); work coordinates 0 to 2 the effector centre X, Y, Z, with the
    origin at the centre of the motor axes' plane and Z negative below it.
    Axes 3 to 8 are direct.

    Parameters in order (mm): push-rod length re (150), effector offset e from
    its centre to the rod joints (70), base offset f from the centre to a motor
    axis (170), arm length rf (40). All four must be finite and positive, or
    both transforms fail. Arm angles whose rods cannot meet fail MotorToWork; a
    point some arm cannot reach, or one in the plane of the motor axes (Z = 0,
    where the arm equation has no solution form), fails WorkToMotor. */
class Kinematics_Tripod : public KinematicsKind<Kinematics_Tripod, 300>
{
public:
    static constexpr int parameterCount = 4;

    void SetParameters (const Parameters& values) override;
    void GetParameters (Parameters& values) const override;
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;

private:
    bool hasUsableGeometry() const noexcept;
    bool armAngle (double x0, double y0, double z0, double& degrees) const noexcept;

    double rodLength = 150.0;       // re
    double effectorOffset = 70.0;   // e
    double baseOffset = 170.0;      // f
    double armLength = 40.0;        // rf
};
