#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** A delta robot with linear joints: three carriages run up and down vertical
    towers 120° apart, and three pairs of push rods of length L carry the
    effector. Motor coordinates 0 to 2 are the carriage heights (mm); work
    coordinates 0 to 2 the effector centre X, Y, Z. Axes 3 to 8 are direct.

    Parameters in order (mm): push-rod length L (200), effector offset (20;
    kept for the settings, not used: R already measures from a carriage to the
    effector centre), and R, the horizontal distance from a carriage to the
    effector centre (110). Tower 1 stands at (0, R), towers 2 and 3 at 120° and
    240° from it. L and R must be finite and positive, or both transforms fail.
    A work position farther than L from some tower fails WorkToMotor; carriage
    heights whose rods cannot meet fail MotorToWork. */
class Kinematics_TripodLinear : public KinematicsKind<Kinematics_TripodLinear, 310>
{
public:
    static constexpr int parameterCount = 3;

    Kinematics_TripodLinear() noexcept;

    void SetParameters (const Parameters& values) override;
    void GetParameters (Parameters& values) const override;
    bool MotorToWork (const double motor[axisCount], double work[axisCount]) const override;
    bool WorkToMotor (const double work[axisCount], double motor[axisCount]) const override;

    /** Horizontal position of tower i (0 to 2). */
    double GetTowerX (int i) const noexcept { return towerX[i]; }
    double GetTowerY (int i) const noexcept { return towerY[i]; }

private:
    void placeTowers() noexcept;
    bool hasUsableGeometry() const noexcept;

    double rodLength = 200.0;
    double effectorOffset = 20.0;
    double radius = 110.0;
    double towerX[3] {};
    double towerY[3] {};
};
