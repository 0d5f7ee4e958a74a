#pragma once

#include <juce_core/juce_core.h>

/** Chooses the profile folder from the host's profile text, the command line,
    the one ".default" file in the Profiles folder, or "Default", and prepares
    the chosen folder with its subfolders. The profile text is a name (a folder
    inside Profiles) or a path to the profile folder; it comes from the host
    program or the operator's own command line, and both are taken as given.
    The choice itself touches nothing, so it can be tested with any parameters
    and folders; MyGlobalsCls applies it at start-up. */
class ProfileResolver
{
public:
    struct Choice
    {
        juce::String requestedProfile;  ///< the profile text that was chosen (empty: none)
        juce::String profilesFolder;    ///< absolute, ends in a path separator
        juce::String profileName;
    };

    /** Resolves the profile.
        @param requested        the host's profile (a name, or a path to the profile folder)
        @param parameters       the command-line parameters, in order
        @param programFolder    folder of the executable; "Profiles" lies inside it
        @param startDirectory   the working directory the process was started in; a
                                relative path on the command line is taken from it */
    static Choice Resolve (const juce::String& requested,
                           const juce::StringArray& parameters,
                           const juce::File& programFolder,
                           const juce::File& startDirectory);

    /** The profile text the command-line parameters give (empty: none): the
        scan stops at the first parameter that begins with ";", ends with
        ".settings" or begins with a profile switch; others are skipped. */
    static juce::String ScanCommandLine (const juce::StringArray& parameters, const juce::File& startDirectory);

    /** Creates the profile folder (with any missing parents) and its subfolders
        "Scripts", "UserGen" and "UserCmd" where nothing of that name exists yet.
        Failures are left to the later reads, which then find no files. */
    static void PrepareFolder (const juce::File& profileFolder);

    /** True for a command-line word that introduces a profile: one that begins
        with "/p", "-p" or "profile", letter case aside ("/PROFILE" included). */
    static bool IsProfileSwitch (const juce::String& parameter);
};
