// The settings reader reaches the kinematics registry of the motion part
// through the bridge that the global object registers.
#include "globals/MyGlobalsCls.h"
#include "motion/kinematics/KinematicsItem.h"
#include "motion/kinematics/RegistryValuesGuard.h"

#include <gtest/gtest.h>

#include <map>

TEST (KinematicsRegistry, SettingsReadEveryKindsParametersWithTheKindsDefaults)
{
    KinematicsTest::RegistryValuesGuard guard;
    ASSERT_NE (MyGlobals.GetKinematicsSettings(), nullptr);
    KinematicsSettings& bridge = *MyGlobals.GetKinematicsSettings();
    EXPECT_EQ (bridge.FindKindId ("Tripod"), 300);
    // An unknown name is answered with 0, so 0 cannot serve as the id of a kind.
    EXPECT_EQ (bridge.FindKindId ("nothing"), 0);

    // Stands in for the settings file and holds just two keys. Tripod therefore takes 45.5 as its
    // hinge length and falls back to 150, 70 and 170 for the rest, while TripodLinear keeps all
    // its defaults.
    std::map<juce::String, double> file { { "motionKinematics_Tripod_hingeLength", 45.5 },
                                          { "motionKinematics_Bipod_distance", 812.5 } };
    std::map<juce::String, double> defaultsAsked;
    // The reader records each fallback it is offered, so the test can check which keys were asked
    // for and with which default.
    bridge.ReadParameters ([&] (const juce::String& key, double fallback) {
        defaultsAsked[key] = fallback;
        auto it = file.find (key);
        return it != file.end() ? it->second : fallback;
    });

    EXPECT_EQ (KinematicsItem::FindByName ("Tripod")->GetParameters(), KinematicsBase::Parameters ({ 150.0, 70.0, 170.0, 45.5 }));
    EXPECT_EQ (KinematicsItem::FindByName ("Bipod")->GetParameters(), KinematicsBase::Parameters ({ 812.5 }));
    EXPECT_EQ (KinematicsItem::FindByName ("TripodLinear")->GetParameters(), KinematicsBase::Parameters ({ 200.0, 20.0, 110.0 }));
    EXPECT_EQ (defaultsAsked.at ("motionKinematics_TripodLinear_radius"), 110.0);
    // This is the key that an empty parameter name would produce; a kind without parameters must
    // not ask for it.
    EXPECT_EQ (defaultsAsked.count ("motionKinematics_Trivial_"), 0u);
    EXPECT_EQ (MyGlobalsCls::KinematicsParameterKey ("Bipod", "distance"), "motionKinematics_Bipod_distance");
}
