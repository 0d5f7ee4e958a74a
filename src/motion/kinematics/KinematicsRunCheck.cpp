/*
 * Judges moves and jog points against the snapshot taken by StartRun, which the shared pointer
 * keeps alive if the holder moves on to another object. A refused move is counted and logged,
 * whereas a refused point only returns false.
 */
#include "motion/kinematics/KinematicsRunCheck.h"

#include "core/AppServices.h"
#include "core/Position.h"
#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsItem.h"
#include "motion/kinematics/KinematicsPathCheck.h"

KinematicsRunCheck::KinematicsRunCheck (const KinematicsHolder& h)
    : holder (h), run (h.Get())
{
}

void KinematicsRunCheck::StartRun()
{
    run = holder.Get();
}

bool KinematicsRunCheck::IsActive() const
{
    // Asks the snapshot, not the holder, so the answer holds until the next StartRun.
    return run->GetTypeId() != KinematicsItem::trivialId;
}

bool KinematicsRunCheck::IsMoveReachable (const MotionCmd::Data& move)
{
    double at[KinematicsBase::axisCount];
    if (KinematicsPathCheck::IsReachable (*run, move, at))
        return true;

    // The array is filled only on failure, so it must not be read before this point.
    ++refused;
    POSITION p;
    for (int k = 0; k < KinematicsBase::axisCount; ++k)
        p[k] = at[k];
    juce::String text = Corvantix::Translate ("Position can not be reached by the machine kinematics:")
                        + " " + juce::String (p.ToString());
    // Lines count from 0, so 11 is shown as 12; a negative line is left out.
    if (move.line >= 0)
        text << " (" << Corvantix::Translate ("line") << " " << (move.line + 1) << ")";
    Corvantix::GetAppServices().LogAddLine ("|!|b|i" + text, true);
    return false;
}

bool KinematicsRunCheck::IsPointReachable (const double position[9])
{
    double motor[KinematicsBase::axisCount];
    return run->ToMotor (position, motor);
}
