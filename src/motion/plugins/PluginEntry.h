#pragma once

#include <juce_core/juce_core.h>

/** One loaded plug-in library: the name it is listed under in "Plugin.txt"
    (its file name in the plug-in folder, and its key in the registry) and the
    open library. Destroying an entry closes its library. */
class PluginEntry
{
public:
    explicit PluginEntry (const juce::String& name);
    ~PluginEntry();

    PluginEntry (const PluginEntry&) = delete;
    PluginEntry& operator= (const PluginEntry&) = delete;

    /** Opens the library at file (a full path: no library search) and answers whether that worked. */
    bool Open (const juce::File& file);
    void Close();

    const juce::String& GetName() const noexcept { return name; }
    /** The exported symbol of that name, or null. */
    void* GetFunction (const juce::String& functionName);

private:
    juce::String name;
    juce::DynamicLibrary library;
};
