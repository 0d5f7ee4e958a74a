#pragma once

#include "settings/KinematicsSettings.h"

/** Lets the settings reader reach the kinematics registry: the reader asks the
    global object for its KinematicsSettings, and this answers from the
    registered kinematics kinds (KinematicsItem). It keeps no state; the global
    object owns the one it registers. */
class KinematicsSettingsBridge final : public KinematicsSettings
{
public:
    int FindKindId (const juce::String& name) override;
    void ReadParameters (const ParameterReader& read) override;
};
