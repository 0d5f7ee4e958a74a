#pragma once

#include "handlers/profile/SupportBundle.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** The profile archive: one zip file with every file of a profile folder
    and the diagnostic folder "Data/" (SupportBundle).

    Writing: the profile's regular files at any depth, names beginning with
    "." skipped at every level; symbolic links and files that hold keys are
    left out, and the settings file goes in without its password hash. The
    archive is built in a temporary file renamed over the target at the end,
    so a failed export leaves the old archive (or none) and never half a one.

    Reading is code import: an archive may carry scripts, subroutine
    overrides, Python user commands, plug-in lists and libraries. Inspect
    checks every entry before anything is written (a relative name with "/"
    separators that stays inside the profile folder by its canonical path:
    no "..", no absolute name, no backslash, no symbolic link; limits on the
    number of entries and the unpacked size) and lists what executable
    content the archive brings, for the operator to accept. Extract unpacks
    into a staging folder beside the profile, moves the files in over a
    backup of those they replace, and applies the settings; when any step
    fails, the backup is put back and the profile is as it was. The entries
    of "Data/" are never extracted.

    Pure file work over the arguments; any thread (the export runs on its worker). */
class ProfileArchive
{
public:
    static constexpr const char* settingsName = "Settings.settings";

    struct Limits
    {
        int maxEntries = 10000;
        juce::int64 maxUnpackedBytes = (juce::int64) 1024 * 1024 * 1024;
    };

    //==============================================================================
    /** The files of the profile that go into an archive, in folder order, depth first. */
    static juce::Array<juce::File> ListProfileFiles (const juce::File& profile);
    /** A file that holds a key (its name says so): never archived. */
    static bool IsKeyFile (const juce::File& file);
    /** The settings document without the secret keys; false when it cannot be read. */
    static bool SettingsWithoutSecrets (const juce::File& settings, juce::MemoryBlock& out);

    /** Writes the archive: the profile's files, then programSource under
        "Data/Src/" when it is a file, then the generated entries in order.
        progress, when given, receives the fraction written. */
    static bool Write (const juce::File& target, const juce::File& profile, const juce::File& programSource,
                       const std::vector<SupportBundle::Entry>& generated, double* progress, juce::String& error);

    //==============================================================================
    struct Inspection
    {
        bool ok = false;
        juce::String error;                 ///< why the archive is refused (English)
        int settingsEntry = -1;             ///< index of the top-level settings file
        juce::StringArray executable;       ///< what runs code, one line each
        std::vector<int> entries;           ///< the entries to extract, in archive order
    };

    /** The archive opened for Inspect, or null with error set when it cannot
        be: a stored name that is not valid UTF-8 refuses it before the zip
        reader makes strings of the names. */
    static std::unique_ptr<juce::ZipFile> Open (const juce::File& archive, juce::String& error);

    /** The check of every entry against profile; nothing is written. */
    static Inspection Inspect (juce::ZipFile& zip, const juce::File& profile, const juce::File& currentSettings,
                               const Limits& limits);

    /** Why a stored name may not be extracted; empty when it may. Data entries answer empty too. */
    static juce::String CheckEntryName (const juce::String& name);
    /** A name of the diagnostic folder, never extracted. */
    static bool IsDataEntry (const juce::String& name);
    /** Whether an entry of this name carries code the program runs. */
    static bool IsExecutableEntry (const juce::String& name);

    /** Unpacks the inspected entries into profile and calls apply; when
        unpacking or apply fails the profile gets its old files back. */
    static bool Extract (juce::ZipFile& zip, const Inspection& inspection, const juce::File& profile,
                         const Limits& limits, const std::function<bool()>& apply, juce::String& error);
};
