#pragma once

#include <juce_core/juce_core.h>

/** Chooses the profile folder from the host's profile name, the command line,
    the one ".default" file in the Profiles folder, or "Default", and prepares
    the chosen folder with its subfolders. The choice itself touches nothing,
    so it can be tested with any parameters and folders; MyGlobalsCls applies
    it at start-up. */
class ProfileResolver
{
public:
    struct Choice
    {
        juce::String requestedProfile;  ///< the profile text that was chosen (empty: none)
        juce::String profilesFolder;    ///< ends in a path separator
        juce::String profileName;
        juce::String refusal;           ///< why a given profile name was refused; empty if none was
    };

    /** Resolves the profile.
        @param requested        the host's profile (a name, or a path to the profile folder)
        @param parameters       the command-line parameters, in order
        @param programFolder    folder of the executable; "Profiles" lies inside it
        @param startDirectory   the working directory the process was started in */
    static Choice Resolve (const juce::String& requested,
                           const juce::StringArray& parameters,
                           const juce::File& programFolder,
                           const juce::File& startDirectory);

    /** Creates the profile folder (with any missing parents) and its subfolders
        "Scripts", "UserGen" and "UserCmd" where nothing of that name exists yet.
        Failures are left to the later reads, which then find no files. */
    static void PrepareFolder (const juce::File& profileFolder);

    /** True when name can name a folder inside the Profiles folder: not empty,
        not "." or "..", and without "/" or "\". */
    static bool IsPlainProfileName (const juce::String& name);

    /** True for the command-line word that introduces a profile: "/p", "-p" or
        "profile", letter case aside. */
    static bool IsProfileSwitch (const juce::String& parameter);
};
