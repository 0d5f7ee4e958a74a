#include "motion/plugins/PluginEntry.h"

PluginEntry::PluginEntry (const juce::String& n)
    : name (n)
{
}

PluginEntry::~PluginEntry()
{
    Close();
}

bool PluginEntry::Open (const juce::File& file)
{
    // An empty name would open the program itself and a bare name would be
    // searched for, so only a full path from the root is passed on ("~"
    // counts as absolute to the framework, but not to the loader).
    if (! file.getFullPathName().startsWithChar (juce::File::getSeparatorChar()))
        return false;
    return library.open (file.getFullPathName());
}

void PluginEntry::Close()
{
    library.close();
}

void* PluginEntry::GetFunction (const juce::String& functionName)
{
    return functionName.isEmpty() ? nullptr : library.getFunction (functionName);
}
