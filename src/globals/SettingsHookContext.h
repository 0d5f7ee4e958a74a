#pragma once

#include <juce_core/juce_core.h>

class MyGlobalsCls;

/** What the hand-written key hooks work with besides the record and the store:
    the global object (recent files, font name, profile folder, running time,
    kinematics) and the time of the read or write. */
struct SettingsHookContext
{
    MyGlobalsCls& globals;
    juce::Time now;
};
