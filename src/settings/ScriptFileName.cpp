/*
 * Checks that a script name is a bare file name and places it in the profile's Scripts folder.
 * Problem holds the rules, and both IsAllowed and Resolve ask it, so a check and a lookup cannot
 * disagree.
 */
#include "settings/ScriptFileName.h"
#include "core/TextEncoding.h"

namespace ScriptFileName
{
juce::String Problem (const juce::String& name)
{
    if (name.isEmpty())
        return {};
    if (name.containsAnyOf ("/\\:"))
        return "A script name is a file name in the profile's Scripts folder: it must not hold a path separator";
    if (name.contains (".."))
        return "A script name must not hold \"..\"";
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('~'))
        return "A script name must not be an absolute path";
    return {};
}

bool IsAllowed (const std::string& utf8Name)
{
    return Problem (Corvantix::ExternalUtf8ToJuceString (utf8Name)).isEmpty();
}

juce::File Resolve (const juce::File& profileFolder, const juce::String& name)
{
    // Problem accepts an empty name, so it needs its own test here.
    if (name.isEmpty() || Problem (name).isNotEmpty() || profileFolder == juce::File())
        return {};
    return profileFolder.getChildFile ("Scripts").getChildFile (name);
}
}
