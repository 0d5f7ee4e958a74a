/*
 * Forwards both requests of the settings reader unchanged to static functions of KinematicsItem,
 * adding no checks.
 */
#include "globals/KinematicsSettingsBridge.h"

#include "motion/kinematics/KinematicsItem.h"

int KinematicsSettingsBridge::FindKindId (const juce::String& name)
{
    return KinematicsItem::FindKindId (name);
}

void KinematicsSettingsBridge::ReadParameters (const ParameterReader& read)
{
    KinematicsItem::ReadParameters (read);
}
