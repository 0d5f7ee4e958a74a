#pragma once

#include "commands/CommandID.h"
#include "commands/CommandTableRows.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** One record of the command table: a command's identity and menu path, which
    never change, and what changes while the program runs: its texts, its
    enabled and checked flags and its bindings (key, MDI alias, controller
    input).

    Menus read the flags themselves; toolbar buttons read them through
    IsEnabledForToolbar and IsCheckedForToolbar, which follow a status flag of
    the controller instead of the record for the commands that show the
    machine's live state (mist, flood, spindle).

    Threads: the flags, the key and the input flags are atomics; the texts and
    the alias are copied in and out under a small lock of the record, so menus
    on the message thread, the shortcut rebuild on its worker and the API on
    any thread may read them while another thread renames the command. */
class CommandInfo
{
public:
    /** What a toolbar button reads for one flag: the record's own flag or an
        external status byte (not 0 = set). */
    class FlagRef
    {
    public:
        explicit FlagRef (const std::atomic<bool>& own) noexcept : ownFlag (&own) {}
        void Follow (const std::atomic<uint8_t>* status) noexcept { statusFlag = status; }
        bool Get() const noexcept { return statusFlag != nullptr ? statusFlag->load() != 0 : ownFlag->load(); }
        bool FollowsStatus() const noexcept { return statusFlag != nullptr; }

    private:
        const std::atomic<bool>* ownFlag;
        const std::atomic<uint8_t>* statusFlag = nullptr;
    };

    /** The record of the row's slot: path and parent from the row, texts empty,
        flags false, no binding. */
    explicit CommandInfo (const CommandRow& tableRow);

    CommandInfo (const CommandInfo&) = delete;
    CommandInfo& operator= (const CommandInfo&) = delete;

    const CommandRow& row;
    const CommandID id;
    const CommandID parentId;
    const juce::String path;

    std::atomic<bool> enabled { false };
    std::atomic<bool> checked { false };
    FlagRef enabledRef { enabled };
    FlagRef checkedRef { checked };

    std::atomic<int64_t> keyCode { 0 };
    std::atomic<int32_t> inputFlags { 0 };

    bool IsEnabledForToolbar() const noexcept { return enabledRef.Get(); }
    bool IsCheckedForToolbar() const noexcept { return checkedRef.Get(); }

    juce::String GetDisplayName() const;
    void SetDisplayName (const juce::String& text);
    juce::String GetShortcutText() const;
    void SetShortcutText (const juce::String& text);
    /** Upper case; empty for none. */
    juce::String GetMdiAlias() const;
    /** Stores the alias in upper case. */
    void SetMdiAlias (const juce::String& alias);

    /** Key, alias and input flags at once. */
    void SetBinding (int64_t key, const juce::String& alias, int32_t flags);

    /** A path beginning with "/": executable and bindable, but not offered in
        the shortcut list, with an untranslated name and no shortcut text. */
    bool IsHidden() const noexcept { return path.startsWithChar ('/'); }
    /** A slot that is no command ("/Unknown", "/Not Implemented" or id below 1). */
    bool IsCommand() const noexcept;

private:
    mutable juce::SpinLock textLock;
    juce::String displayName;
    juce::String shortcutText;
    juce::String mdiAlias;
};
