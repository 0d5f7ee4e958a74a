#include "settings/ProfileResolver.h"

namespace
{
const char* const settingsFileEnding = ".settings";
const char* const defaultMarkEnding = ".default";
const char* const defaultProfileName = "Default";

juce::String withSeparator (const juce::File& folder)
{
    return juce::File::addTrailingSeparator (folder.getFullPathName());
}

bool isSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

/** The text without separators at its end; a text of nothing but separators
    keeps its first one (the root folder). Shell completion ends a folder with
    one, and the profile is the folder, not an empty name inside it. */
juce::String withoutTrailingSeparators (const juce::String& text)
{
    int end = text.length();
    while (end > 1 && isSeparator (text[end - 1]))
        --end;
    return text.substring (0, end);
}

/** The profile text for a parameter ending in ".settings": the name of the
    folder holding the file when it exists, else the file's own name. */
juce::String profileFromSettingsFile (const juce::String& parameter, const juce::File& startDirectory)
{
    const auto f = startDirectory.getChildFile (parameter);
    return f.existsAsFile() ? f.getParentDirectory().getFileName() : f.getFileNameWithoutExtension();
}

/** The one file ending ".default" directly inside the folder gives the
    profile's name; none or several give "Default". */
juce::String nameFromDefaultMark (const juce::File& profilesFolder)
{
    if (! profilesFolder.isDirectory())
        return defaultProfileName;

    juce::Array<juce::File> marks;
    for (const auto& entry : juce::RangedDirectoryIterator (profilesFolder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileName().endsWith (defaultMarkEnding))
            marks.add (entry.getFile());

    // A mark whose name is empty, "." or ".." names no folder inside Profiles.
    const auto name = marks.size() == 1 ? marks[0].getFileNameWithoutExtension() : juce::String();
    return name.isEmpty() || name == "." || name == ".." ? juce::String (defaultProfileName) : name;
}
}

bool ProfileResolver::IsProfileSwitch (const juce::String& parameter)
{
    return parameter.startsWithIgnoreCase ("/p") || parameter.startsWithIgnoreCase ("-p")
        || parameter.startsWithIgnoreCase ("profile");
}

juce::String ProfileResolver::ScanCommandLine (const juce::StringArray& parameters, const juce::File& startDirectory)
{
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& param = parameters[i];

        if (param.startsWithChar (';'))
            return {};

        if (param.endsWithIgnoreCase (settingsFileEnding))
            return profileFromSettingsFile (param, startDirectory);

        if (IsProfileSwitch (param))
            return i + 1 < parameters.size() ? parameters[i + 1] : juce::String();
    }

    return {};
}

ProfileResolver::Choice ProfileResolver::Resolve (const juce::String& requested,
                                                  const juce::StringArray& parameters,
                                                  const juce::File& programFolder,
                                                  const juce::File& startDirectory)
{
    Choice choice;
    const auto defaultFolder = programFolder.getChildFile ("Profiles");

    choice.requestedProfile = requested.isNotEmpty() ? requested : ScanCommandLine (parameters, startDirectory);
    const auto& p = choice.requestedProfile;

    if (p.isEmpty())
    {
        choice.profilesFolder = withSeparator (defaultFolder);
        choice.profileName = nameFromDefaultMark (defaultFolder);
        return choice;
    }

    const auto path = withoutTrailingSeparators (p);
    const int cut = path.containsChar ('/') ? path.lastIndexOfChar ('/') : path.lastIndexOfChar ('\\');

    if (cut < 0)
    {
        choice.profilesFolder = withSeparator (defaultFolder);
        choice.profileName = path;
        return choice;
    }

    // A relative folder is the operator's, typed where the program was
    // started; the working directory changes to the program folder right
    // after resolution, so the folder is made absolute here, or the folder
    // prepared now and the one read later would differ.
    auto folder = path.substring (0, cut + 1);
    if (juce::File::getSeparatorChar() == '/')
        folder = folder.replaceCharacter ('\\', '/');  // as juce::File reads such a path here
    choice.profilesFolder = withSeparator (startDirectory.getChildFile (folder));
    choice.profileName = path.substring (cut + 1);
    return choice;
}

void ProfileResolver::PrepareFolder (const juce::File& profileFolder)
{
    if (! profileFolder.isDirectory())
        profileFolder.createDirectory();

    for (auto* sub : { "Scripts", "UserGen", "UserCmd" })
    {
        const auto f = profileFolder.getChildFile (sub);
        if (! f.exists())
            f.createDirectory();
    }
}
