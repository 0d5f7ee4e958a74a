// MyGlobalsCls: the profile, the settings file and the two procedures that
// copy the settings record from and to the settings store.
#include "globals/MyGlobalsCls.h"

#include "settings/ProfileResolver.h"
#include "settings/SettingsHookContext.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsWriter.h"

#include <juce_events/juce_events.h>

juce::File MyGlobalsCls::GetProfileFolder() const
{
    if (profilesFolder.isEmpty())
        return {};
    return juce::File (profilesFolder + profileName);
}

juce::File MyGlobalsCls::GetSettingsFile() const
{
    return GetProfileFolder().getChildFile ("Settings.settings");
}

//==============================================================================
void MyGlobalsCls::ResolveProfile()
{
    // The process's executable (the launcher, or the host program that started
    // the library), not the file of the code running here: that would be the
    // application library, whose folder is not the program's.
    const auto exe = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    ResolveProfile (juce::JUCEApplicationBase::getCommandLineParameterArray(),
                    exe.getParentDirectory(), juce::File::getCurrentWorkingDirectory());
    juce::File (programFolder).setAsCurrentWorkingDirectory();
}

void MyGlobalsCls::ResolveProfile (const juce::StringArray& parameters, const juce::File& programFolderToUse,
                                   const juce::File& startDirectory)
{
    const auto choice = ProfileResolver::Resolve (requestedProfile, parameters, programFolderToUse, startDirectory);

    requestedProfile = choice.requestedProfile;
    profilesFolder = choice.profilesFolder;
    profileName = choice.profileName;
    programFolder = programFolderToUse.getFullPathName();

    ProfileResolver::PrepareFolder (GetProfileFolder());
}

//==============================================================================
bool MyGlobalsCls::LoadSettingsFile()
{
    const auto file = GetSettingsFile();
    bool loaded = false;
    settingsFileProtected = false;

    if (file.existsAsFile())
    {
        loaded = settingsStore.LoadFromFile (file);

        if (! loaded)
        {
            // Replacing the file would lose every machine setting in it: keep
            // it, and a copy beside it that says what happened.
            const auto keptAs = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
            const bool copied = file.copyFileTo (keptAs);
            settingsFileProtected = true;
            reportUnreadableSettingsFile (file, keptAs, copied);
        }
    }

    ReadSettings();

    if (settingsFileProtected)
        settingsWritable = true;  // not tried; the operator has been told why
    else
        settingsWritable = settingsStore.SaveToFile (file);

    return loaded;
}

void MyGlobalsCls::reportUnreadableSettingsFile (const juce::File& file, const juce::File& keptAs, bool copied)
{
    juce::String text = "The settings file \"" + file.getFullPathName() + "\" cannot be read. "
                        "The default settings are used; the file is not written over until the settings are saved.";
    if (copied)
        text << " A copy was kept as \"" << keptAs.getFullPathName() << "\".";
    else
        text << " A copy could not be made.";

    LogNewLine (false);
    LogAppend ("|!|b|iSettings Error:", true);
    LogAppend ("|!|i  " + text, true);
    PostMessageBox (2, "Settings", text);
}

bool MyGlobalsCls::ReloadSettingsFrom (const juce::File& file)
{
    if (! settingsStore.LoadFromFile (file))
        return false;
    ReadSettings();
    return true;
}

bool MyGlobalsCls::SaveSettingsFile (bool operatorSave)
{
    WriteSettings();

    if (settingsRecord->readOnly != 0)
        return true;

    if (settingsFileProtected && ! operatorSave)
        return true;

    const bool ok = settingsStore.SaveToFile (GetSettingsFile());
    if (ok)
        settingsFileProtected = false;
    return ok;
}

bool MyGlobalsCls::SaveSettingsTo (const juce::File& file)
{
    WriteSettings();
    return settingsStore.SaveToFile (file);
}

//==============================================================================
void MyGlobalsCls::WriteSettings()
{
    // The connected controller's identity and the simulator's position are
    // kept by the machine state; the record takes them here, on its own thread.
    machineState.CopyControllerFacts (*settingsRecord);
    SettingsHookContext ctx { *this, juce::Time::getCurrentTime() };
    SettingsWriter out;
    SettingsKeys::WriteAll (*settingsRecord, out, ctx);
    settingsStore.SetValues (out.GetEntries());
}

void MyGlobalsCls::ReadSettings()
{
    SettingsHookContext ctx { *this, juce::Time::getCurrentTime() };
    const SettingsReader in (settingsStore);
    SettingsKeys::ReadAll (*settingsRecord, in, ctx);
    runningTime.Restart (ctx.now);
}
