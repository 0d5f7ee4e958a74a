/*
 * Fills the fixed part of a command record from its table row and guards the three changeable
 * texts with one spin lock, held just long enough to copy a string in or out.
 */
#include "commands/CommandInfo.h"
#include "core/TextEncoding.h"

CommandInfo::CommandInfo (const CommandRow& tableRow)
    : row (tableRow),
      id (tableRow.id),
      parentId (tableRow.parentId),
      path (Corvantix::ExternalUtf8ToJuceString (tableRow.path))
{
}

juce::String CommandInfo::GetDisplayName() const
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    return displayName;
}

void CommandInfo::SetDisplayName (const juce::String& text)
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    displayName = text;
}

juce::String CommandInfo::GetShortcutText() const
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    return shortcutText;
}

void CommandInfo::SetShortcutText (const juce::String& text)
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    shortcutText = text;
}

juce::String CommandInfo::GetMdiAlias() const
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    return mdiAlias;
}

void CommandInfo::SetMdiAlias (const juce::String& alias)
{
    // Converted before locking, so that other threads do not spin while the new string is built.
    const auto upper = alias.toUpperCase();
    const juce::SpinLock::ScopedLockType sl (textLock);
    mdiAlias = upper;
}

void CommandInfo::SetBinding (int64_t key, const juce::String& alias, int32_t flags)
{
    // SetMdiAlias takes textLock itself and a juce::SpinLock is not re-entrant, so this must not
    // be called with the lock held.
    SetMdiAlias (alias);
    keyCode.store (key);
    inputFlags.store (flags);
}

bool CommandInfo::IsCommand() const noexcept
{
    // Other paths with a leading "/" are hidden but still count as commands.
    return id > 0 && path != "/Unknown" && path != "/Not Implemented";
}
