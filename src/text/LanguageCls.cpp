/*
 * Holds the loaded translation table, the list of languages to choose from, and the folder and
 * typeface settings. A load has LanguageFileLoader build a complete new table, which install then
 * swaps in atomically, so lookups take no lock; the list and the settings each have a mutex.
 * Start-up fills the list and then loads the file its setting names, while a menu choice goes from
 * command to list index to file name and ends in the same load. Writing the template reads the
 * current table and replaces the target file only on commit.
 */
#include "text/LanguageCls.h"

#include "core/AppServices.h"
#include "core/FileUtils.h"
#include "core/ReplacingFileWriter.h"
#include "core/TextEncoding.h"
#include "core/WStringList.h"
#include "text/LanguageFileLoader.h"
#include "text/LanguageFileParser.h"
#include "text/LanguageTemplateWriter.h"
#include "text/TextFileLines.h"

namespace
{
    // The log shows this many problems of one file, then how many more there were.
    constexpr int maxLoggedProblems = 20;

    constexpr const char* languageFileSuffix = ".txt";
    constexpr const char* languageCommandPrefix = "/File/Language/Language ";

    void logLine (const juce::String& text)
    {
        Corvantix::GetAppServices().LogAddLine ("|!" + text, true);
    }

    // Limits what one bad file can add to the log: 25 problems give 20 lines and then "5 more
    // problems not shown".
    void logProblems (const juce::String& fileName, const juce::StringArray& problems)
    {
        const juce::String prefix = "Language file \"" + fileName + "\", ";
        for (int i = 0; i < problems.size() && i < maxLoggedProblems; ++i)
            logLine (prefix + problems[i]);
        if (problems.size() > maxLoggedProblems)
            logLine (prefix + juce::String (problems.size() - maxLoggedProblems) + " more problems not shown");
    }

    std::wstring widePath (const juce::File& file)
    {
        // The pointer belongs to the temporary string, so the text must be copied into the wstring
        // within this statement.
        return file.getFullPathName().toWideCharPointer();
    }
}

// Starts with an empty table instead of a null pointer, because the lookups below use GetTable's
// result without a check. Whatever is passed to install must be non-null for the same reason.
LanguageCls::LanguageCls()
    : current (std::make_shared<const LanguageTable>())
{
}

//==============================================================================
juce::String LanguageCls::Translate (const juce::String& key) const
{
    return GetTable()->Translate (key);
}

std::shared_ptr<const LanguageTable> LanguageCls::GetTable() const
{
    // The returned pointer shares ownership, so a table in use survives a load that replaces it. A
    // plain read of current would race with install.
    return std::atomic_load (&current);
}

// Each of these getters takes the table anew, so two calls can straddle a load. Code that needs
// values that belong together should hold one GetTable result, as WriteEnglishTable does.
juce::String LanguageCls::GetFileName() const { return GetTable()->GetFileName(); }
juce::String LanguageCls::GetName() const { return GetTable()->GetName(); }
bool LanguageCls::IsRightToLeft() const { return GetTable()->IsRightToLeft(); }

void LanguageCls::install (std::shared_ptr<const LanguageTable> table)
{
    std::atomic_store (&current, std::move (table));
}

//==============================================================================
void LanguageCls::LoadLanguageList()
{
    // Entry 0 is made before the folder is looked at, so the list has it even when there is no
    // folder. The new list grows in a local variable; the files are read without the lock, and
    // readers see the old list until the move at the end.
    std::vector<LanguageEntry> list { LanguageEntry { englishName, {} } };

    const juce::File folder = GetLanguageFolder();
    if (folder.isDirectory())
    {
        Corvantix::WStringList names;
        Corvantix::ListFilesW (names, widePath (folder), false, juce::String (languageFileSuffix).toWideCharPointer());

        for (int i = 0; i < names.GetCount(); ++i)
        {
            const auto entry = readListEntry (folder.getChildFile (juce::String (names.GetAt (i).c_str())));
            if (! entry)
                continue;
            // A file named English supplies the texts of the built-in entry.
            if (entry->name == englishName)
                list.front().fileName = entry->fileName;
            else
                list.push_back (*entry);
        }
    }

    const std::lock_guard<std::mutex> lock (listLock);
    languages = std::move (list);
}

// Looks only for the name and does not parse the entries. An empty problem text at the end means
// success; any other text is logged and keeps the file off the list.
std::optional<LanguageEntry> LanguageCls::readListEntry (const juce::File& file) const
{
    const juce::String fileName = file.getFileName();
    const TextFileLines lines = TextFileLines::Read (file, maxLineBytes, maxFileBytes);

    juce::String problem;
    juce::String name;
    if (lines.GetStatus() != TextFileLines::Status::Read)
        problem = lines.DescribeStatus();
    else if (const auto* bad = lines.FindFirstNotUtf8())
        problem = "line " + juce::String (bad->number) + ": the file is not UTF-8 text";
    else
    {
        // Set in advance and cleared only when a name is found. The first line that is not skipped
        // decides: after a comment, "(name,Deutsch)" lists the file as "Deutsch", whereas "OK=Gut"
        // in that place leaves this message standing.
        problem = "it has no \"(name,\" line before its first entry";
        for (const auto& line : lines.GetLines())
        {
            const juce::String trimmed = line.text.trim();
            // Tested before the skipping rule, so even an overlong comment above the name line
            // keeps the file off the list.
            if (line.tooLong)
            {
                problem = "line " + juce::String (line.number) + ": the line is too long";
                break;
            }
            if (LanguageFileParser::IsSkippedBeforeName (trimmed))
                continue;
            if (LanguageFileParser::ReadListName (trimmed, name) && name.isNotEmpty())
                problem.clear();
            break;
        }
    }

    if (problem.isNotEmpty())
    {
        logLine ("Language file \"" + fileName + "\" is not listed: " + problem);
        return std::nullopt;
    }
    return LanguageEntry { name, fileName };
}

int LanguageCls::GetLanguageCount() const
{
    const std::lock_guard<std::mutex> lock (listLock);
    return (int) languages.size();
}

// Hands out a copy, so the entry stays usable after the list is rebuilt or cleared by another
// thread.
std::optional<LanguageEntry> LanguageCls::GetLanguage (int index) const
{
    const std::lock_guard<std::mutex> lock (listLock);
    if (index < 0 || index >= (int) languages.size())
        return std::nullopt;
    return languages[(size_t) index];
}

// Removes the built-in entry too: until the next LoadLanguageList the count is 0 and
// SelectLanguage finds nothing.
void LanguageCls::ClearLanguageList()
{
    const std::lock_guard<std::mutex> lock (listLock);
    languages.clear();
}

//==============================================================================
bool LanguageCls::LoadLanguageFile (const juce::String& fileName)
{
    // An empty name must be let through here, since IsBareFileName rejects it although it stands
    // for the built-in English. A refusal is the one failure that keeps the loaded language; the
    // later ones install a table without translations.
    if (fileName.isNotEmpty() && ! IsBareFileName (fileName))
    {
        logLine ("Language file name \"" + fileName + "\" refused: only a file name inside the \""
                 + languageFolderName + "\" folder is allowed; the language stays as it was");
        return false;
    }

    if (fileName.isEmpty())
    {
        install (std::make_shared<const LanguageTable>());
        // False is no error here: the built-in table comes from no file and so had no entry line.
        return false;
    }

    const juce::File folder = GetLanguageFolder();
    if (folder == juce::File())
    {
        logLine ("Language file \"" + fileName + "\": no profile folder is known; the English texts are shown");
        install (std::make_shared<const LanguageTable>());
        return false;
    }

    auto result = LanguageFileLoader::Load (folder.getChildFile (fileName), fileName, maxLineBytes, maxFileBytes);
    logProblems (fileName, result.problems);
    // Installed before the typeface is handed on, so a handler that translates texts already gets
    // the new language. The move empties only result.table; the other fields are still read below.
    install (std::move (result.table));

    if (result.hasTypeface)
        handTypeface (result.typefaceName);
    return result.hadEntryLine;
}

//==============================================================================
bool LanguageCls::WriteEnglishTable (const CommandTableAccess* commands)
{
    // One table serves for the file name, the language name and all texts, so a load on another
    // thread cannot mix two languages in the template.
    const auto table = GetTable();
    juce::String fileName = table->GetFileName();
    juce::String name = table->GetName();
    // Both names are replaced together: a loaded file without a name line is not overwritten, and
    // the template goes to "ENG.txt" instead.
    if (fileName.isEmpty() || name.isEmpty())
    {
        fileName = templateFileName;
        name = englishName;
    }

    const juce::File folder = GetLanguageFolder();
    const juce::String failure = "The language template \"" + fileName + "\" was not written: ";
    if (folder == juce::File())
    {
        logLine (failure + "no profile folder is known");
        return false;
    }
    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed())
        {
            logLine (failure + created.getErrorMessage());
            return false;
        }
    }

    const juce::String text = LanguageTemplateWriter::BuildText (
        name, [&table] (const juce::String& key) { return table->Translate (key); }, commands);

    const juce::File target = folder.getChildFile (fileName);
    Corvantix::ReplacingFileWriter writer (widePath (target));
    writer.Write (Corvantix::JuceToStdString (text));
    // The outcome of Write is not looked at above; Commit's result decides whether the template
    // counts as written.
    if (! writer.Commit())
    {
        logLine (failure + Corvantix::ExternalUtf8ToJuceString (writer.GetErrorText()));
        return false;
    }

    Corvantix::GetAppServices().LogAddLine ("Language template written: " + target.getFullPathName(), true);
    return true;
}

//==============================================================================
void LanguageCls::LoadStartupLanguage (const juce::String& langSetting)
{
    LoadLanguageList();
    LoadLanguageFile (langSetting);
}

bool LanguageCls::SelectLanguage (int index, juce::String& fileNameForSetting)
{
    const auto entry = GetLanguage (index);
    if (! entry)
        return false;

    // The load's result is ignored, so the file name is handed back for the setting even if the
    // file proved unreadable and the English texts are shown.
    LoadLanguageFile (entry->fileName);
    fileNameForSetting = entry->fileName;
    return true;
}

int LanguageCls::GetLanguageCommandId (int index) noexcept
{
    // Index 0 gives 228 and index 31 gives 259; index 32 is past the menu and gives 0.
    return (index >= 0 && index < maxMenuLanguages) ? firstLanguageCommand + index : 0;
}

int LanguageCls::GetLanguageIndexOfCommand (int commandId) noexcept
{
    // Reverses GetLanguageCommandId: 230 gives index 2, and 260 is already outside and gives -1.
    return (commandId >= firstLanguageCommand && commandId <= lastLanguageCommand) ? commandId - firstLanguageCommand
                                                                                      : -1;
}

juce::String LanguageCls::GetLanguageCommandName (int index)
{
    return languageCommandPrefix + juce::String (index + 1);
}

//==============================================================================
void LanguageCls::SetLanguageFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    languageFolder = folder;
}

juce::File LanguageCls::GetLanguageFolder() const
{
    {
        // The inner block releases the lock before the application services are called. Setting an
        // empty folder brings the profile's folder back into use.
        const std::lock_guard<std::mutex> lock (settingsLock);
        if (languageFolder != juce::File())
            return languageFolder;
    }

    // An empty profile path would otherwise name the root folder's "Lang".
    const juce::File profile = Corvantix::GetAppServices().GetProfileFolder();
    if (profile.getFullPathName().isEmpty())
        return {};
    return profile.getChildFile (languageFolderName);
}

void LanguageCls::SetTypefaceHandler (TypefaceHandler handler)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    typefaceHandler = std::move (handler);
}

void LanguageCls::handTypeface (const juce::String& typefaceName)
{
    // The handler is copied under the lock and called without it. The mutex is not recursive, so a
    // handler that asked for the language folder or set another handler would otherwise block
    // itself.
    TypefaceHandler handler;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        handler = typefaceHandler;
    }
    if (handler)
        handler (typefaceName);
}

bool LanguageCls::IsBareFileName (const juce::String& fileName)
{
    // Both separators are refused on every platform, and ".." anywhere in the name, so "a..b.txt"
    // is refused as well.
    return fileName.isNotEmpty() && ! fileName.containsAnyOf ("/\\") && ! fileName.contains ("..");
}
