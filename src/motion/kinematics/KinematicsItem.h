#pragma once

#include "motion/kinematics/KinematicsBase.h"
#include "settings/KinematicsSettings.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

/** The registry entry of a kinematics kind, and the registry itself.

    An entry names a kind for the settings (its key word in the settings file
    and a description for the settings page), lists the names of its parameters
    (part of the parameter keys "motionKinematics_" kind "_" parameter) and keeps
    the parameter values read from the settings file, and it creates objects of
    its kind. Entries register themselves when built and leave the registry when
    destroyed; the registry keeps them in ascending order of id.

    The built-in kinds are registered when the registry is first used, so that
    they are there however the program is linked. Registration happens on one
    thread; the registry and the entries' values are then read and changed on
    the message thread only (settings file, settings dialog), without a lock. */
class KinematicsItem
{
public:
    /** Reads one parameter value: the settings key for it, and its default. */
    using ParameterReader = KinematicsSettings::ParameterReader;

    virtual ~KinematicsItem();

    KinematicsItem (const KinematicsItem&) = delete;
    KinematicsItem& operator= (const KinematicsItem&) = delete;

    /** A new object of the entry's kind, owned by the caller. */
    virtual std::unique_ptr<KinematicsBase> Create() const = 0;

    int32_t GetId() const noexcept { return id; }
    const juce::String& GetName() const noexcept { return name; }
    const juce::String& GetDescription() const noexcept { return description; }

    int GetParameterCount() const noexcept { return parameterNames.size(); }
    /** The name of parameter index, or an empty text outside 0 … count − 1. */
    juce::String GetParameterName (int index) const;
    /** The value of parameter index, or 0 outside the range. */
    double GetParameter (int index) const noexcept;
    /** Stores a value; an index outside the range is ignored (the array never grows). */
    void SetParameter (int index, double value) noexcept;
    /** All values, in the form KinematicsBase::SetParameters takes. */
    const KinematicsBase::Parameters& GetParameters() const noexcept { return values; }

    //==============================================================================
    // The registry.

    /** Id of the direct mapping, always registered. */
    static constexpr int32_t trivialId = 1;

    /** The entries in ascending order of id. */
    static const std::vector<KinematicsItem*>& GetRegistry();
    /** The first entry with that id, or null. */
    static KinematicsItem* FindById (int32_t id);
    /** The first entry whose name equals name ignoring case, or null. */
    static KinematicsItem* FindByName (const juce::String& name);
    /** The entry of kinematicsId, or the direct mapping when none has that id. Never null. */
    static KinematicsItem* GetSelected (int32_t kinematicsId);

    //==============================================================================
    // What the settings reader needs.

    /** Id of the entry named name (letter case aside), or 0 when none is. */
    static int32_t FindKindId (const juce::String& name);
    /** For every entry in registry order: the kind's defaults from a new object,
        each parameter read with read under its settings key (the default the
        kind's value, 0 where the kind reports none), stored in the entry, and
        the values handed to the object as a check of their form. */
    static void ReadParameters (const ParameterReader& read);
    /** The settings key of a parameter: "motionKinematics_" kind "_" parameter. */
    static juce::String ParameterKey (const juce::String& kindName, const juce::String& parameterName);

protected:
    KinematicsItem (int32_t id, const juce::String& name, const juce::String& description,
                    std::initializer_list<const char*> parameterNames);

private:
    const int32_t id;
    const juce::String name;
    const juce::String description;
    juce::StringArray parameterNames;
    KinematicsBase::Parameters values;
};
