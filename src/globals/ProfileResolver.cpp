/*
 * Turns a requested name, a command line and two folders into a profile choice. The sources are
 * tried in a fixed order: the host's text, then the first matching command-line parameter, then a
 * single marker file, then "Default". Resolve only reads the disk and returns its result,
 * including the reason for a refused name; PrepareFolder is the part that creates folders.
 */
#include "globals/ProfileResolver.h"

namespace
{
// The closing separator is needed because GetProfileFolder joins folder and name by plain
// concatenation.
juce::String withSeparator (const juce::File& folder)
{
    return folder.getFullPathName() + juce::File::getSeparatorString();
}

juce::String refusalText (const juce::String& name)
{
    return "The profile \"" + name + "\" is not a plain profile name: a profile given by name "
           "must lie inside the Profiles folder. The default profile is used.";
}
}

bool ProfileResolver::IsPlainProfileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".."
        && ! name.containsChar ('/') && ! name.containsChar ('\\');
}

bool ProfileResolver::IsProfileSwitch (const juce::String& parameter)
{
    return parameter.equalsIgnoreCase ("/p") || parameter.equalsIgnoreCase ("-p")
        || parameter.equalsIgnoreCase ("profile");
}

ProfileResolver::Choice ProfileResolver::Resolve (const juce::String& requested,
                                                  const juce::StringArray& parameters,
                                                  const juce::File& programFolder,
                                                  const juce::File& startDirectory)
{
    Choice choice;
    const auto defaultFolder = programFolder.getChildFile ("Profiles");
    juce::String p = requested;
    bool fromCommandLine = false;

    if (p.isEmpty())
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& param = parameters[i];

            if (param.startsWith (";"))
                break;

            if (param.endsWithIgnoreCase (".settings"))
            {
                // An existing file names the profile by its folder, a missing one by its own name:
                // "Mill/Settings.settings" gives "Mill" if the file is there and "Settings" if
                // not.
                const auto f = startDirectory.getChildFile (param);
                p = f.existsAsFile() ? f.getParentDirectory().getFileName()
                                     : f.getFileNameWithoutExtension();
                fromCommandLine = true;
                break;
            }

            if (IsProfileSwitch (param))
            {
                // A switch with nothing after it leaves p empty, so the default choice below
                // applies.
                if (i + 1 < parameters.size())
                    p = parameters[i + 1];
                fromCommandLine = true;
                break;
            }
        }
    }

    // A path is accepted only from the host program; a name from the command
    // line, or any name without a separator, must name a folder inside Profiles.
    const bool isPath = ! fromCommandLine && (p.containsChar ('/') || p.containsChar ('\\'));

    // A refused name is cleared, so the rest runs as if none had been given and only the refusal
    // text tells the difference.
    if (p.isNotEmpty() && ! isPath && ! IsPlainProfileName (p))
    {
        choice.refusal = refusalText (p);
        p.clear();
    }

    choice.requestedProfile = p;

    if (isPath)
    {
        // A backslash counts only when there is no "/". The cut keeps the separator with the
        // folder: "D:/Sets/Mill" gives "D:/Sets/" and "Mill".
        const int cut = p.containsChar ('/') ? p.lastIndexOfChar ('/') : p.lastIndexOfChar ('\\');
        choice.profilesFolder = p.substring (0, cut + 1);
        choice.profileName = p.substring (cut + 1);
        return choice;
    }

    choice.profilesFolder = withSeparator (defaultFolder);

    if (p.isNotEmpty())
    {
        choice.profileName = p;
        return choice;
    }

    choice.profileName = "Default";

    if (defaultFolder.isDirectory())
    {
        juce::Array<juce::File> marks;
        for (const auto& entry : juce::RangedDirectoryIterator (defaultFolder, false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName().endsWith (".default"))
                marks.add (entry.getFile());

        // Two or more marker files are ambiguous and count like none, which leaves "Default". A
        // single "Mill.default" selects "Mill".
        if (marks.size() == 1)
        {
            const auto name = marks[0].getFileNameWithoutExtension();
            if (IsPlainProfileName (name))
                choice.profileName = name;
        }
    }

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
