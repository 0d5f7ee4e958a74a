#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The names of the profile's event and program option scripts: a plain file
    name inside the profile's "Scripts" folder. A name with a path separator
    (either kind), a drive colon, or "..", and an absolute path, are refused,
    so that no setting can make a run read a file from elsewhere. An empty
    name means "no script" and is allowed. */
namespace ScriptFileName
{
/** Empty when the name may be used; otherwise why it is refused (untranslated). */
juce::String Problem (const juce::String& name);
/** The same for a UTF-8 name. */
bool IsAllowed (const std::string& utf8Name);
/** The file of an allowed, non-empty name in the profile folder's "Scripts" folder;
    a default File for any other name. */
juce::File Resolve (const juce::File& profileFolder, const juce::String& name);
}
