#pragma once

#include "motion/kinematics/KinematicsItem.h"

#include <memory>

/** The registry entry of one kind class: built with the kind's id, name,
    description and parameter names (every value 0 until the settings are read),
    it registers itself and creates objects of Kind. */
template <class Kind>
class KinematicsItemStore : public KinematicsItem
{
public:
    KinematicsItemStore (const juce::String& kindName, const juce::String& kindDescription,
                         std::initializer_list<const char*> kindParameterNames = {})
        : KinematicsItem (Kind::typeId, kindName, kindDescription, kindParameterNames)
    {
    }

    std::unique_ptr<KinematicsBase> Create() const override { return std::make_unique<Kind>(); }
};
