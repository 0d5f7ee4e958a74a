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
    // An empty name would open the program itself, so only a full path is passed on.
    if (! juce::File::isAbsolutePath (file.getFullPathName()))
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
