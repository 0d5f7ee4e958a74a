/*
 * Builds settings keys; both names go in unchanged, letter case included.
 */
#include "settings/KinematicsSettings.h"

juce::String KinematicsSettings::ParameterKey (const juce::String& kindName, const juce::String& parameterName)
{
    return "motionKinematics_" + kindName + "_" + parameterName;
}
