#pragma once

#include "motion/kinematics/KinematicsKind.h"

/** The five-axis machine layouts with two rotary axes on the table, on the head
    or one on each. They describe the machine for the settings and take no
    configuration; without pivot lengths no transform can be computed, so both
    transforms fail and leave the output untouched. They are therefore not
    offered as a machine's kinematics (see the registry). One class per layout,
    told apart by its type id through the aliases below. */
template <int32_t kindTypeId>
class Kinematics_DualRotary : public KinematicsKind<Kinematics_DualRotary<kindTypeId>, kindTypeId>
{
public:
    using Parameters = KinematicsBase::Parameters;
    static constexpr int axes = KinematicsBase::axisCount;

    void SetParameters (const Parameters&) override {}
    void GetParameters (Parameters&) const override {}
    bool MotorToWork (const double[axes], double[axes]) const override { return false; }
    bool WorkToMotor (const double[axes], double[axes]) const override { return false; }
};

using Kinematics_TableAC = Kinematics_DualRotary<1000>;
using Kinematics_TableBC = Kinematics_DualRotary<1010>;
using Kinematics_TableAB = Kinematics_DualRotary<1020>;
using Kinematics_HeadCA = Kinematics_DualRotary<1100>;
using Kinematics_HeadCB = Kinematics_DualRotary<1110>;
using Kinematics_HeadBA = Kinematics_DualRotary<1120>;
using Kinematics_HeadBTableC = Kinematics_DualRotary<1200>;
using Kinematics_HeadBTableA = Kinematics_DualRotary<1210>;
