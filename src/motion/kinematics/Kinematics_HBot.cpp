#include "motion/kinematics/Kinematics_HBot.h"

namespace
{
/** The belt pair (a, b) of motors becomes the axis pair ((a + b) / 2, (a − b) / 2). */
void PairToAxes (double a, double b, double& first, double& second) noexcept
{
    first = (a + b) * 0.5;
    second = (a - b) * 0.5;
}
}

bool Kinematics_HBot::MotorToWork (const double m[axisCount], double w[axisCount]) const
{
    CopyAxes (m, w, 0);
    PairToAxes (m[0], m[1], w[0], w[1]);
    PairToAxes (m[6], m[7], w[6], w[7]);
    return true;
}

bool Kinematics_HBot::WorkToMotor (const double w[axisCount], double m[axisCount]) const
{
    CopyAxes (w, m, 0);
    m[0] = w[0] + w[1];
    m[1] = w[0] - w[1];
    m[6] = w[6] + w[7];
    m[7] = w[6] - w[7];
    return true;
}
