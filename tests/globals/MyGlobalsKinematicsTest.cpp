// The global object's kinematics: the run check that the engine hands its
// planner takes its snapshot from the global holder, and the settings reader
// reaches the registry through the object.
#include "globals/MyGlobalsCls.h"
#include "motion/kinematics/KinematicsItem.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t bipodId = 200;

TEST (MyGlobalsKinematics, TheRunCheckFollowsTheGlobalHolderFromRunToRun)
{
    // At start the machine maps directly and the planner may skip the checks.
    EXPECT_EQ (MyGlobals.kinematics.GetTypeId(), KinematicsItem::trivialId);
    MyGlobals.kinematicsRunCheck.StartRun();
    EXPECT_FALSE (MyGlobals.kinematicsRunCheck.IsActive());

    MyGlobals.kinematics.ApplySettings (bipodId, true);
    // A run in hand keeps the kinematics it started with.
    EXPECT_EQ (MyGlobals.kinematicsRunCheck.GetRunKinematics().GetTypeId(), KinematicsItem::trivialId);
    MyGlobals.kinematicsRunCheck.StartRun();
    EXPECT_EQ (MyGlobals.kinematicsRunCheck.GetRunKinematics().GetTypeId(), bipodId);
    EXPECT_TRUE (MyGlobals.kinematicsRunCheck.IsActive());

    MyGlobals.kinematics.Set (nullptr);
    MyGlobals.kinematicsRunCheck.StartRun();
    EXPECT_FALSE (MyGlobals.kinematicsRunCheck.IsActive());
}

TEST (MyGlobalsKinematics, SettingsReachTheRegistryAndNoPluginIsLoadedBeforeStartUp)
{
    ASSERT_NE (MyGlobals.GetKinematicsSettings(), nullptr);
    EXPECT_EQ (MyGlobals.GetKinematicsSettings()->FindKindId ("bipod"), bipodId);
    EXPECT_EQ (MyGlobals.plugins.GetCount(), 0);
    EXPECT_EQ (MyGlobals.plugins.GetKinematicsPlugin(), nullptr);
}
}
