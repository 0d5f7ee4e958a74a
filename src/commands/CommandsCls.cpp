// The command table itself: its records, their texts, the lookup maps and the
// key bindings of "Keys.txt". Execution is in CommandsClsExec.cpp, the states,
// scripts and recent files in CommandsClsStates.cpp.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/CommandPublicName.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandStateSource.h"
#include "core/AppServices.h"
#include "core/TextEncoding.h"
#include "settings/SettingsStruct.h"
#include "text/KeyNames.h"

#include <algorithm>
#include <new>
#include <set>

namespace
{
/** The byte of inputFlags that holds the input number. */
constexpr int32_t inputNumberMask = 0xff;
// The three bits above the number byte name the input words and are tested one by one, so a single
// input number can be bound in several words at once.
constexpr int32_t digitalInputBit = 0x100;
constexpr int32_t extensionWord1Bit = 0x200;
constexpr int32_t extensionWord2Bit = 0x400;
constexpr int maxInputNumber = 32;

/** The separator between a key's description and the alias in a shortcut text. */
constexpr const char* aliasSeparator = "   /";

/** Bit n - 1 for input n (1 to 32); 0, which never fires, for any other n. */
uint32_t inputMask (int32_t flags) noexcept
{
    const int n = flags & inputNumberMask;
    // The 1 is unsigned because input 32 shifts it by 31, into the top bit. For flags 0x103 the
    // number is 3 and the mask 4; for flags 0x100 the number is 0 and so is the mask.
    return n >= 1 && n <= maxInputNumber ? 1u << (n - 1) : 0u;
}

// The name and alias maps are keyed by std::wstring. Filling them and the narrow and juce::String
// lookups share this conversion, so equal texts give equal keys.
std::wstring toWide (const juce::String& text)
{
    return std::wstring (text.toWideCharPointer());
}
}

// The maps start as an empty object, not as a null pointer, so a lookup made before InitCommands
// simply searches empty maps. Both references are kept, and the worker callback captures the host
// too, so the two objects must outlive this one.
CommandsCls::CommandsCls (CommandStateSource& f, CommandHost& h)
    : facts (f),
      host (h),
      maps (std::make_shared<CommandMaps>()),
      refreshTimer (*this),
      recentFiles (h),
      threadHandler ([&h] (double value) { h.ShowWorkerProgress (value); }),
      asyncQueue ([this] (AsyncCommandQueue::Request& r) { runRequest (r); })
{
}

// The timer and the queue both call back into this object, so they are stopped here, while the
// members those calls use still exist.
CommandsCls::~CommandsCls()
{
    refreshTimer.Stop();
    asyncQueue.Close();
}

//==============================================================================
CommandInfo* CommandsCls::GetCommand (CommandID id) const noexcept
{
    // The unsigned comparison rejects negative ids as well: -1 becomes the largest unsigned value.
    // The limit is the published count and not the size of the vector, so while InitCommands is
    // still filling the table every id gives null.
    if ((unsigned) id >= (unsigned) GetCommandCount())
        return nullptr;
    return table[(size_t) id].get();
}

std::unique_ptr<CommandInfo> CommandsCls::CreateCommandInfo (CommandID id)
{
    // Tested against the fixed slot count, because InitCommands calls this while the published
    // count is still 0.
    if (id < 0 || id >= CommandTable::slotCount)
        return nullptr;
    const auto& row = CommandTable::GetRow (id);
    auto record = std::make_unique<CommandInfo> (row);
    record->checked.store (CommandStateRules::InitialChecked (row, facts, host.GetSettings()));
    return record;
}

void CommandsCls::InitCommands()
{
    if (! table.empty())
        return;

    bool useDefaults = false;
    // Sets useDefaults as well, which decides below where each record's binding comes from and
    // whether a file is written or reported on at the end.
    const auto contents = loadBindings (useDefaults);
    std::set<juce::String> used;
    std::vector<KeysFile::Line> defaultLines;

    auto names = std::make_shared<CommandMaps::NameMap>();
    names->max_load_factor (1.0f);
    table.reserve ((size_t) CommandTable::slotCount);

    for (CommandID id = 0; id < CommandTable::slotCount; ++id)
    {
        // Records are appended in id order with no gaps, which is what lets the rest of the class
        // use an id as the index into the table.
        auto record = CreateCommandInfo (id);
        // A later record with the same public name replaces the earlier one.
        (*names)[toWide (GetCommandName (*record))] = id;

        if (useDefaults)
        {
            const auto& row = record->row;
            if (row.hasDefaultBinding)
            {
                record->SetBinding (row.defaultKey, {}, row.defaultInputFlags);
                defaultLines.push_back ({ record->path, row.defaultKey, {}, row.defaultInputFlags });
            }
        }
        else
        {
            const auto it = contents.bindings.find (record->path);
            if (it != contents.bindings.end())
            {
                // The file is matched to the table by command path, not by id. Paths that found
                // their command are collected in used, so that the leftover ones can be reported.
                record->SetBinding (it->second.key, it->second.alias, it->second.flags);
                used.insert (it->first);
            }
        }
        // Has to follow SetBinding, since the shortcut text is made from the key and alias stored
        // in the record.
        RefreshCommandTexts (record.get());
        table.push_back (std::move (record));
    }

    // The toolbar buttons of these follow the controller's live state.
    table[(size_t) CommandIds::mist]->checkedRef.Follow (facts.GetStatusFlag (CommandStateSource::StatusFlag::mist));
    table[(size_t) CommandIds::flood]->checkedRef.Follow (facts.GetStatusFlag (CommandStateSource::StatusFlag::flood));
    table[(size_t) CommandIds::spindle]->checkedRef.Follow (facts.GetStatusFlag (CommandStateSource::StatusFlag::spindleOn));

    // The release store pairs with the acquire load in GetCommandCount: a thread that sees the new
    // count also sees the finished records. Anything a reader needs from the table must therefore
    // be written before this line.
    commandCount.store ((int) table.size(), std::memory_order_release);
    // Only the names are filled in. The key and alias maps stay empty until RebuildCommandMaps
    // runs, so until then a lookup by key or alias finds no command, even though the records
    // already hold their bindings.
    installMaps (std::make_shared<CommandMaps> (std::move (names), CommandMaps::KeyMap(), CommandMaps::AliasMap()));

    if (useDefaults)
        writeDefaultKeysFile (defaultLines);
    else
        reportKeysFile (contents, used);

    // Comes last, so that remote commands meet a built table and an installed name map.
    host.RestartPipeServer();
}

KeysFile::Contents CommandsCls::loadBindings (bool& useDefaults)
{
    KeysFile::Contents contents;
    const auto file = GetKeysFile();
    // A missing profile folder counts like a missing file. A file that exists rules out the
    // defaults even when it binds nothing or cannot be read.
    useDefaults = file == juce::File() || ! file.exists();
    if (useDefaults)
        return contents;

    juce::String error;
    if (! KeysFile::Read (file, contents, error))
        host.LogLine ("|!" + Corvantix::Translate ("The key bindings could not be read, no key is bound:") + " "
                      + file.getFullPathName() + " (" + error + ")");
    return contents;
}

void CommandsCls::writeDefaultKeysFile (const std::vector<KeysFile::Line>& lines)
{
    const auto file = GetKeysFile();
    // Without a profile folder the defaults live only in the records.
    if (file == juce::File())
        return;

    // The defaults stay in force even when the file cannot be written, so that
    // the emergency stop key works in a read-only profile too.
    juce::String error;
    if (! KeysFile::Write (file, lines, error))
        host.LogLine ("|!" + Corvantix::Translate ("The default key bindings could not be written:") + " "
                      + file.getFullPathName() + " (" + error + ")");
}

void CommandsCls::reportKeysFile (const KeysFile::Contents& contents, const std::set<juce::String>& used)
{
    std::vector<KeysFile::BadLine> bad (contents.badLines);
    for (const auto& [path, binding] : contents.bindings)
        if (used.count (path) == 0)
            bad.push_back ({ binding.lineNumber, path, "no command has this path" });
    // Lines the reader rejected and lines with an unknown path come from two sources; sorting puts
    // the messages in the order of the file.
    std::sort (bad.begin(), bad.end(), [] (const auto& a, const auto& b) { return a.lineNumber < b.lineNumber; });

    for (const auto& b : bad)
        host.LogLine ("|!" + juce::String (KeysFile::fileName) + ", " + Corvantix::Translate ("line") + " "
                      + juce::String (b.lineNumber) + ": " + Corvantix::Translate (b.reason) + ": " + b.text);
}

//==============================================================================
bool CommandsCls::RefreshCommandTexts (CommandInfo* record)
{
    if (record == nullptr)
        return false;

    const auto& path = record->path;
    if (record->IsHidden())
    {
        // A hidden command gets only a name; its shortcut text is left as it was.
        record->SetDisplayName (path.fromLastOccurrenceOf ("/", false, false));
        return false;
    }

    // The path without its leading "@" and "/" is the translation key. A translation that is
    // itself a path is cut to its last part, so "File/Open" shows as "Open"; an empty one leaves
    // the display name unchanged.
    const auto translated = Corvantix::Translate (path.trimCharactersAtStart ("@/"));
    if (translated.isNotEmpty())
        record->SetDisplayName (translated.containsChar ('/') ? translated.fromLastOccurrenceOf ("/", false, false)
                                                              : translated);

    const auto key = record->keyCode.load();
    const auto alias = record->GetMdiAlias();
    juce::String shortcut;
    // With both a key and an alias the text reads like "F5   /ALIAS"; with only one of them it is
    // that one alone, and with neither it is empty, which clears an earlier text.
    if (key != 0)
    {
        shortcut = KeyPressToText ((juce::int64) key);
        if (alias.isNotEmpty())
            shortcut << aliasSeparator << alias;
    }
    else
    {
        shortcut = alias;
    }
    record->SetShortcutText (shortcut);
    return true;
}

void CommandsCls::SetCommandName (CommandID id, const juce::String& text)
{
    auto* record = GetCommand (id);
    if (record == nullptr)
        return;
    if (text.isNotEmpty())
        record->SetDisplayName (text);
    else
        RefreshCommandTexts (record);
}

juce::String CommandsCls::GetCommandDisplayNamePath (CommandID id, const juce::String& separator) const
{
    const auto* record = GetCommand (id);
    if (record == nullptr)
        return {};

    // The asterisk is removed from the command's own name only; parent names go in as they are.
    // With separator "/", "*Open" under "File" gives "File/Open".
    auto result = record->GetDisplayName().trimCharactersAtStart ("*");
    // The parents form a tree; the bound only guards against a damaged table.
    for (int depth = 0; depth < CommandTable::slotCount && record->parentId != 0; ++depth)
    {
        record = GetCommand (record->parentId);
        if (record == nullptr)
            break;
        result = record->GetDisplayName() + separator + result;
    }
    return result;
}

//==============================================================================
std::shared_ptr<const CommandMaps> CommandsCls::currentMaps() const
{
    // The lock covers just the copying of the pointer. The caller searches without it, and its
    // shared pointer keeps that set of maps alive even if a new one is installed meanwhile.
    const std::lock_guard<std::mutex> guard (mapsLock);
    return maps;
}

void CommandsCls::installMaps (std::shared_ptr<const CommandMaps> newMaps)
{
    // The maps handed in must be complete, because readers search them without a lock from here
    // on.
    const std::lock_guard<std::mutex> guard (mapsLock);
    maps = std::move (newMaps);
}

CommandID CommandsCls::FindCommandByKey (int64_t key) const
{
    return currentMaps()->FindKey (key);
}

CommandID CommandsCls::FindCommandByName (const std::wstring& name) const
{
    return currentMaps()->FindName (name);
}

CommandID CommandsCls::FindCommandByName (const std::string& utf8Name) const
{
    return FindCommandByName (toWide (Corvantix::ExternalUtf8ToJuceString (utf8Name)));
}

CommandID CommandsCls::FindCommandByName (const juce::String& name) const
{
    return FindCommandByName (toWide (name));
}

CommandID CommandsCls::FindCommandByMdi (const std::wstring& alias) const
{
    // The alias is not converted here, while the stored ones are upper-case: "m101" does not find
    // "M101", so callers convert first.
    return currentMaps()->FindAlias (alias);
}

CommandID CommandsCls::FindCommandByMdi (const std::string& utf8Alias) const
{
    return FindCommandByMdi (toWide (Corvantix::ExternalUtf8ToJuceString (utf8Alias)));
}

void CommandsCls::RebuildCommandMaps()
{
    // Held for its name map, which the new set shares because a change of bindings does not alter
    // public names.
    const auto old = currentMaps();
    try
    {
        CommandMaps::KeyMap keys;
        CommandMaps::AliasMap aliases;
        keys.max_load_factor (1.0f);
        aliases.max_load_factor (1.0f);
        // Inputs are added to the host one at a time below, so the previous ones must go first, or
        // a binding the user removed would remain.
        host.ClearInputBindings();

        // Stops at the last state slot or the end of the table, whichever comes first. Before the
        // table is built the count is 0 and last is -1, so no record is touched.
        const int last = juce::jmin (lastStateSlot, GetCommandCount() - 1);
        for (CommandID id = CommandTable::firstCommand; id <= last; ++id)
        {
            const auto& r = *table[(size_t) id];
            // When two commands share a key the one with the higher id wins, as its entry
            // overwrites the earlier one. Aliases behave the same way.
            if (const auto key = r.keyCode.load(); key != 0)
                keys[key] = id;
            if (const auto alias = r.GetMdiAlias(); alias.isNotEmpty())
                aliases[toWide (alias.toUpperCase())] = id;

            const auto flags = r.inputFlags.load();
            if (flags == 0)
                continue;
            // Jog commands hand over their whole flags word, and the continue keeps them out of
            // the three input tables.
            if (id >= CommandIds::firstJog && id <= CommandIds::lastJog)
            {
                host.AddJogInput (id, flags);
                continue;
            }
            // Flags 0x305 hold input 5 with the digital and first extension bits, so mask 0x10 is
            // bound in both of those tables. The tests are separate ifs for that reason.
            const auto mask = inputMask (flags);
            if ((flags & digitalInputBit) != 0)
                host.BindInput (CommandHost::InputTable::digitalInputs, mask, id);
            if ((flags & extensionWord1Bit) != 0)
                host.BindInput (CommandHost::InputTable::extensionWord1, mask, id);
            if ((flags & extensionWord2Bit) != 0)
                host.BindInput (CommandHost::InputTable::extensionWord2, mask, id);
        }
        // Reached only when both maps are finished, so readers go from the old set to the new one
        // in a single step.
        installMaps (std::make_shared<CommandMaps> (old->GetNames(), std::move (keys), std::move (aliases)));
    }
    catch (const std::bad_alloc&)
    {
        // The old maps stay in force: half a map would lose bindings silently.
        host.LogLine ("|!" + Corvantix::Translate ("Out of memory while the key bindings were rebuilt; the previous bindings stay in force."));
    }
}

juce::File CommandsCls::GetKeysFile() const
{
    const auto folder = host.GetProfileFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (KeysFile::fileName);
}

bool CommandsCls::WriteKeysFile (juce::String& error) const
{
    const auto file = GetKeysFile();
    if (file == juce::File())
    {
        error = "no profile folder";
        return false;
    }
    std::vector<KeysFile::Line> lines;
    // Runs to the end of the table, beyond the limit RebuildCommandMaps uses. Commands without a
    // binding are written too; slots that are not commands are left out.
    for (int id = CommandTable::firstCommand; id < GetCommandCount(); ++id)
    {
        const auto& r = *table[(size_t) id];
        if (r.IsCommand())
            lines.push_back ({ r.path, r.keyCode.load(), r.GetMdiAlias(), r.inputFlags.load() });
    }
    return KeysFile::Write (file, lines, error);
}
