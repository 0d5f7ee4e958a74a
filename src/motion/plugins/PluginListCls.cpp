#include "motion/plugins/PluginListCls.h"
#include "core/TextEncoding.h"

#include "core/AppServices.h"
#include "core/FileUtils.h"
#include "expression/Evaluator.h"

#include <cmath>
#include <limits>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <dlfcn.h>
#endif

namespace
{
void LogLine (const juce::String& text, bool error)
{
    Corvantix::GetAppServices().LogAddLine ((error ? "|!|b|i" : "") + text, true);
}

/** The loader's own reason for the last failed open, where the platform tells it. */
juce::String LastLoadError()
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    if (const char* e = dlerror())
        return Corvantix::ExternalUtf8ToJuceString (e);
#endif
    return {};
}

bool IsComment (const juce::String& trimmed)
{
    return trimmed.startsWithChar (';');
}

template <typename Fn>
Fn FunctionOf (PluginEntry& e, const char* name)
{
    return reinterpret_cast<Fn> (e.GetFunction (name));
}
}

PluginListCls::PluginListCls()
    : cursor (entries.end())
{
}

PluginListCls::~PluginListCls() = default;

bool PluginListCls::ParseLine (const juce::String& line, juce::String& fileName)
{
    const auto t = line.trim();
    if (t.isEmpty() || IsComment (t) || t == "." || t == "..")
        return false;
    for (auto p = t.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    fileName = t;
    return true;
}

int PluginListCls::Load()
{
    const auto profile = Corvantix::GetAppServices().GetProfileFolder();
    if (profile == juce::File())
        return 0;
    return Load (profile);
}

int PluginListCls::Load (const juce::File& profileFolder)
{
    const auto list = profileFolder.getChildFile (listFileName);
    if (! list.existsAsFile())
        return 0;

    // Only a regular file of a sensible size is read: a FIFO or a device in
    // its place would hold up the start-up for ever.
    juce::MemoryBlock bytes;
    juce::String error;
    if (! Corvantix::ReadRegularFile (list.getFullPathName(), maxListBytes, bytes, error))
    {
        LogLine (Corvantix::Translate ("Plug-in list not read:") + " " + list.getFullPathName() + " (" + error + ")", true);
        return 0;
    }
    const auto folder = profileFolder.getChildFile (pluginFolderName);
    juce::StringArray lines;
    lines.addLines (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));

    int loaded = 0;
    for (int i = 0; i < lines.size(); ++i)
        loadLine (lines[i], i + 1, folder, loaded);
    return loaded;
}

void PluginListCls::loadLine (const juce::String& line, int lineNumber, const juce::File& folder, int& loaded)
{
    const auto trimmed = line.trim();
    if (trimmed.isEmpty() || IsComment (trimmed))
        return;

    juce::String fileName;
    if (! ParseLine (trimmed, fileName))
    {
        LogLine (Corvantix::Translate ("Plug-in line skipped, not a file name in the plug-in folder:")
                     + " " + juce::String (lineNumber) + ": " + trimmed.quoted(), true);
        return;
    }

    auto entry = std::make_unique<PluginEntry> (fileName);
    // Joined by hand: the framework reads a name that begins with "~" as a
    // path of its own (a home folder, or a bare name for the system's
    // library search), never as a file in the folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    if (! entry->Open (file))
    {
        const auto reason = LastLoadError();
        LogLine (Corvantix::Translate ("Plug-in not loaded, the library could not be opened:") + " "
                     + file.getFullPathName() + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()), true);
        return;
    }

    auto initialize = FunctionOf<InitializeFn> (*entry, "Initialize");
    if (initialize == nullptr)
    {
        LogLine (Corvantix::Translate ("Plug-in not loaded, it has no entry point \"Initialize\":") + " "
                     + file.getFullPathName(), true);
        return;     // the entry closes its library
    }

    initialize();
    LogLine (Corvantix::Translate ("Plug-in loaded:") + " " + file.getFullPathName(), false);
    store (std::move (entry));
    ++loaded;
}

/*  A later line of the same name replaces the earlier entry. When that entry
    was the kinematics plug-in, its transform pointers would point into a closed
    library, so the choice is dropped and made again from the entry taking its
    place (or a later one). */
void PluginListCls::store (std::unique_ptr<PluginEntry> entry)
{
    const std::string key = entry->GetName().toStdString();
    PluginEntry* const added = entry.get();

    auto it = entries.find (key);
    if (it != entries.end())
    {
        if (it->second.get() == kinematicsPlugin)
            clearKinematicsPlugin();
        it->second = std::move (entry);
    }
    else
    {
        entries.emplace (key, std::move (entry));
    }
    cursor = entries.end();

    if (kinematicsPlugin != nullptr)
        return;
    void* forward = added->GetFunction ("MetamorphFor");
    void* inverse = added->GetFunction ("MetamorphInv");
    if (forward != nullptr && inverse != nullptr)
    {
        kinematicsPlugin = added;
        forwardTransform = forward;
        inverseTransform = inverse;
    }
}

void PluginListCls::clearKinematicsPlugin() noexcept
{
    kinematicsPlugin = nullptr;
    forwardTransform = inverseTransform = nullptr;
}

PluginEntry* PluginListCls::GetPlugin (const juce::String& name) const
{
    const auto it = entries.find (name.toStdString());
    return it != entries.end() ? it->second.get() : nullptr;
}

bool PluginListCls::First (PluginEntry*& entry)
{
    cursor = entries.begin();
    return Next (entry);
}

bool PluginListCls::Next (PluginEntry*& entry)
{
    if (cursor == entries.end())
    {
        entry = nullptr;
        return false;
    }
    entry = cursor->second.get();
    ++cursor;
    return true;
}

void PluginListCls::ShutdownAll()
{
    clearKinematicsPlugin();
    // Every library is told before any is closed: one may still call another.
    for (auto& e : entries)
        if (auto shutdown = FunctionOf<ShutdownFn> (*e.second, "Shutdown"))
            shutdown();
    entries.clear();
    cursor = entries.end();
}

bool PluginListCls::CallFunction (const juce::String& plugin, const juce::String& function, int32_t argument)
{
    auto* entry = GetPlugin (plugin);
    if (entry == nullptr)
        return false;
    auto fn = reinterpret_cast<PluginFn> (entry->GetFunction (function));
    if (fn == nullptr)
        return false;
    fn (argument);
    return true;
}

bool PluginListCls::CallFunction (const juce::String& plugin, const juce::String& function,
                                  const juce::String& expression, Corvantix::ExpressionUtils::Evaluator& evaluator)
{
    int32_t argument = 0;
    if (expression.isNotEmpty())
    {
        double value = 0.0;
        std::string error;
        if (evaluator.Execute (expression.toStdString(), value, error))
        {
            // round() takes halves away from zero; a value that is no 32-bit
            // integer counts like an expression that failed.
            const double r = std::round (value);
            if (r >= (double) std::numeric_limits<int32_t>::min() && r <= (double) std::numeric_limits<int32_t>::max())
                argument = (int32_t) r;
        }
    }
    return CallFunction (plugin, function, argument);
}
