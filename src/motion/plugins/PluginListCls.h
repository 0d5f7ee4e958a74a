#pragma once

#include "motion/plugins/PluginEntry.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** The operator's own shared libraries, listed in the profile's "Plugin.txt".

    Each line of the file names one library by its bare file name; the library
    is loaded from the profile's plug-in folder ("Plugins" inside the profile
    folder) and nowhere else, so a line can never make the program load code
    from another place. A library must export "Initialize", which is called
    once right after loading; "Shutdown" is called once at shut-down when it is
    exported; any other exported function that takes one 32-bit integer can be
    called by toolbar buttons and pendant keys. The first library that exports
    both "MetamorphFor" and "MetamorphInv" is remembered as the kinematics
    plug-in (the pair is looked up and kept, not called).

    Every load and every failure is logged. A line that is empty, a comment
    (";" after blanks) or not a bare file name is skipped; a library that cannot
    be opened or lacks "Initialize" is skipped alone.

    Loaded once at start-up and shut down once at exit, on the message thread;
    it does not change in between, so lookups (the pendant's thread included)
    take no lock. */
class PluginListCls
{
public:
    /** The text file in the profile folder. */
    static constexpr const char* listFileName = "Plugin.txt";
    /** The longest list that is read. */
    static constexpr int64_t maxListBytes = 1 << 20;
    /** The folder inside the profile folder that the libraries are loaded from. */
    static constexpr const char* pluginFolderName = "Plugins";

    using InitializeFn = void (*)();
    using ShutdownFn = void (*)();
    using PluginFn = void (*) (int32_t);

    PluginListCls();
    /** Closes every library still loaded, without calling "Shutdown". */
    ~PluginListCls();

    PluginListCls (const PluginListCls&) = delete;
    PluginListCls& operator= (const PluginListCls&) = delete;

    /** Reads "Plugin.txt" of the current profile and loads its libraries;
        answers the number loaded (0 without a profile or a file). */
    int Load();
    /** The same for a given profile folder. */
    int Load (const juce::File& profileFolder);

    /** The entry loaded under exactly that name (compared byte for byte), or null. */
    PluginEntry* GetPlugin (const juce::String& name) const;
    PluginEntry* GetKinematicsPlugin() const noexcept { return kinematicsPlugin; }
    /** "MetamorphFor" and "MetamorphInv" of the kinematics plug-in; null when there is none. */
    void* GetForwardTransform() const noexcept { return forwardTransform; }
    void* GetInverseTransform() const noexcept { return inverseTransform; }
    int GetCount() const noexcept { return (int) entries.size(); }

    /** Iterates the entries in name order: First yields the first entry, each
        Next the following one; both answer false (entry null) at the end. */
    bool First (PluginEntry*& entry);
    bool Next (PluginEntry*& entry);

    /** Calls "Shutdown" of every library that exports it, then closes them all
        and empties the registry. */
    void ShutdownAll();

    /** Calls function of plugin with argument; false (nothing called) when either is missing. */
    bool CallFunction (const juce::String& plugin, const juce::String& function, int32_t argument);
    /** The same as a button or key does it: the argument is the value of
        expression rounded to the nearest integer (halves away from zero), or 0
        when the text is empty, does not execute or gives no 32-bit integer. */
    bool CallFunction (const juce::String& plugin, const juce::String& function, const juce::String& expression,
                       Corvantix::ExpressionUtils::Evaluator& evaluator);

    /** The library file a line of "Plugin.txt" names, trimmed: false for an empty
        line, a comment, or anything but a bare file name. */
    static bool ParseLine (const juce::String& line, juce::String& fileName);

private:
    void loadLine (const juce::String& line, int lineNumber, const juce::File& folder, int& loaded);
    void store (std::unique_ptr<PluginEntry> entry);
    void clearKinematicsPlugin() noexcept;

    std::map<std::string, std::unique_ptr<PluginEntry>> entries;
    std::map<std::string, std::unique_ptr<PluginEntry>>::iterator cursor;
    PluginEntry* kinematicsPlugin = nullptr;
    void* forwardTransform = nullptr;
    void* inverseTransform = nullptr;
};
