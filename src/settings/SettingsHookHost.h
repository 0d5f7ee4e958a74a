#pragma once

#include <juce_core/juce_core.h>

class KinematicsSettings;
class RunningTimeCounter;

/** What the hand-written settings key hooks need of the object that owns the
    settings record besides the record and the store: the start time, the
    running-time counter, the profile folder, the recent files, the UI
    typeface, the kinematics kinds and the log. The global object implements
    it; a test may implement it with a fake, so the settings part never needs
    the global object or the devices it owns. */
class SettingsHookHost
{
public:
    virtual ~SettingsHookHost() = default;

    /** Wall-clock time of start-up, written as "applicatonStart". */
    virtual juce::Time GetStartTime() const = 0;
    /** The counter that feeds the running-time setting "tim". */
    virtual RunningTimeCounter& GetRunningTime() = 0;
    /** The current profile folder; relative recent files are resolved in it. */
    virtual juce::File GetProfileFolder() const = 0;
    /** The recent files, newest first, as stored. */
    virtual juce::StringArray GetRecentFiles() const = 0;
    virtual void SetRecentFiles (const juce::StringArray& files) = 0;
    /** The UI typeface name; an empty name selects the default face. */
    virtual void SetUIFontName (const juce::String& name) = 0;
    /** The registered kinematics kinds, or null while none are registered. */
    virtual KinematicsSettings* GetKinematicsSettings() const noexcept = 0;
    /** Appends text to the owner's log; endLine ends the line afterwards. */
    virtual void LogAppend (const juce::String& text, bool endLine) = 0;
};
