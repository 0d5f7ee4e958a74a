#pragma once

#include <juce_core/juce_core.h>

class SettingsHookHost;

/** What the hand-written key hooks work with besides the record and the store:
    the owner of the record (recent files, font name, profile folder, running
    time, kinematics, log) and the time of the read or write. */
struct SettingsHookContext
{
    SettingsHookHost& host;
    juce::Time now;
};
