#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the settings reader needs of the registered kinematics kinds: the id
    of the kind a profile names and the parameters of every kind. The
    kinematics registry implements it and the global object holds the one
    registered (MyGlobalsCls::SetKinematicsSettings); the settings part only
    calls it, so the registry may live in the motion part above. */
class KinematicsSettings
{
public:
    /** Reads one parameter value: the settings key for it, and its default. */
    using ParameterReader = std::function<double (const juce::String& key, double defaultValue)>;

    virtual ~KinematicsSettings() = default;
    /** Id of the kind whose name equals name (letter case aside), or 0 for none. */
    virtual int FindKindId (const juce::String& name) = 0;
    /** For every kind and parameter, reads the value with read (the key is
        ParameterKey of the kind and parameter names) and stores it in the kind. */
    virtual void ReadParameters (const ParameterReader& read) = 0;

    /** The settings key of a kinematics parameter: "motionKinematics_" kind "_" parameter. */
    static juce::String ParameterKey (const juce::String& kindName, const juce::String& parameterName);
};
