#pragma once

#include "text/LanguageTable.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CommandTableAccess;

/** One language the operator can choose. */
struct LanguageEntry
{
    juce::String name;      ///< shown in the menu
    juce::String fileName;  ///< the file's name within the language folder; empty for the built-in English
};

/** The translation of every visible text and the languages to choose from.

    Every text the operator sees passes through Translate with a key that names
    it: the English text itself ("OK") or a path ending in it ("Wnd/Work",
    "Set/Input//Output:Spindle/Min"). The translations come from one language
    file of the profile's "Lang" folder; without a file, and for every key the
    file lacks, the English text derived from the key is shown, so the program
    is fully usable in English with no file at all.

    The global object owns one instance and answers the system's translation
    service from it. Translate may be called from any thread at any time: the
    loaded language is an immutable table that a load replaces as a whole, so
    a lookup sees either the old language or the new one, never a table being
    built. The language list, the folder and the typeface handler are guarded
    by locks of their own. Loading, listing and writing the template report
    their problems to the log; none of them shows a message box. */
class LanguageCls
{
public:
    /** Receives the typeface name of a "(font," line (empty: the default face). */
    using TypefaceHandler = std::function<void (const juce::String& typefaceName)>;

    LanguageCls();

    LanguageCls (const LanguageCls&) = delete;
    LanguageCls& operator= (const LanguageCls&) = delete;

    //==============================================================================
    /** The translation of the key in the loaded language, else its English form. */
    juce::String Translate (const juce::String& key) const;

    /** The loaded language (an empty table when none is loaded); it stays
        valid for as long as the caller holds it. */
    std::shared_ptr<const LanguageTable> GetTable() const;
    /** The loaded file's name (empty when none), the language's name and direction. */
    juce::String GetFileName() const;
    juce::String GetName() const;
    bool IsRightToLeft() const;

    //==============================================================================
    /** Rebuilds the list: entry 0 is the built-in English; every "*.txt" file of
        the language folder whose name line comes before its first entry adds
        an entry (a file named "English" supplies entry 0's file instead). */
    void LoadLanguageList();
    int GetLanguageCount() const;
    /** The entry at index, or nothing when the index is not below the count. */
    std::optional<LanguageEntry> GetLanguage (int index) const;
    void ClearLanguageList();

    /** Replaces the loaded language by the named file of the language folder.
        An empty name selects the built-in English. A name that is not a bare
        file name is refused with a log message and the loaded language stays.
        A missing, unreadable or non-UTF-8 file leaves the English texts (and
        is logged). Lines that are too long and keys given twice with different
        texts are logged, and those keys show in English. Returns whether the
        file held at least one entry line. */
    bool LoadLanguageFile (const juce::String& fileName);

    /** Writes the key catalogue with the current texts as a language file (the
        loaded file's name, or "ENG.txt" and "English" when none is loaded) in
        the language folder, through a temporary file that replaces the old
        one only when everything was written. commands supplies the menu
        section (none without it). Returns false, and logs why, on failure. */
    bool WriteEnglishTable (const CommandTableAccess* commands);

    //==============================================================================
    // Start-up and the File/Language menu.

    /** The start-up's language step: lists the languages, then loads the one
        the "lang" setting names. The load's result is not needed: any failure
        leaves the English texts. */
    void LoadStartupLanguage (const juce::String& langSetting);

    /** Loads the language of list entry index; fileNameForSetting receives the
        file name to store in "lang". False (nothing changed) when the list has
        no such entry. */
    bool SelectLanguage (int index, juce::String& fileNameForSetting);

    /** The File/Language menu: entry n of the list is the command 228 + n, named
        "/File/Language/Language " and n + 1; the menu offers the first 32 entries. */
    static constexpr int firstLanguageCommand = 228;
    static constexpr int maxMenuLanguages = 32;
    static constexpr int lastLanguageCommand = firstLanguageCommand + maxMenuLanguages - 1;
    /** The CommandID of list entry index, or 0 when the menu has no room for it. */
    static int GetLanguageCommandId (int index) noexcept;
    /** The list index of a language command, or -1 for any other command. */
    static int GetLanguageIndexOfCommand (int commandId) noexcept;
    /** The command name of list entry index ("/File/Language/Language 1" for entry 0). */
    static juce::String GetLanguageCommandName (int index);

    //==============================================================================
    /** The folder of the language files. Until one is set, the "Lang" folder of
        the current profile (none while no profile is known). */
    void SetLanguageFolder (const juce::File& folder);
    juce::File GetLanguageFolder() const;

    void SetTypefaceHandler (TypefaceHandler handler);

    /** True for a name that stays inside the language folder: not empty, no
        "/" or "\", no "..". */
    static bool IsBareFileName (const juce::String& fileName);

    static constexpr const char* languageFolderName = "Lang";
    static constexpr const char* templateFileName = "ENG.txt";
    static constexpr const char* englishName = "English";
    /** Longest line of a language file, in bytes; longer lines are skipped. */
    static constexpr int maxLineBytes = 4096;
    /** Largest language file read, in bytes. */
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

private:
    void install (std::shared_ptr<const LanguageTable> table);
    void handTypeface (const juce::String& typefaceName);
    /** The list entry a file gives, if any. */
    std::optional<LanguageEntry> readListEntry (const juce::File& file) const;

    std::shared_ptr<const LanguageTable> current;   // only through std::atomic_load / atomic_store

    mutable std::mutex listLock;
    std::vector<LanguageEntry> languages;

    mutable std::mutex settingsLock;
    juce::File languageFolder;
    TypefaceHandler typefaceHandler;
};
