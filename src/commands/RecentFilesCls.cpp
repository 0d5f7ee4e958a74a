/*
 * Maintains a list of recently opened files, newest first, that the host holds. Add filters the
 * path, puts it at the front, trims the list and records the path as last opened. Each access to
 * the list takes the host's lock, and the readers return copies, so callers need no lock of their
 * own.
 */
#include "commands/RecentFilesCls.h"

#include "commands/CommandHost.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

namespace
{
/** A folder that is not known (an empty path) excludes nothing. */
bool liesIn (const juce::String& path, const juce::File& folder)
{
    const auto prefix = folder.getFullPathName();
    // Every text starts with an empty prefix, so without the first test an unknown folder would
    // exclude all paths.
    return prefix.isNotEmpty() && path.startsWith (prefix);
}
}

RecentFilesCls::RecentFilesCls (CommandHost& h)
    : host (h)
{
}

// At a limit of 0, Add leaves the list empty but still sets the last-open field.
int RecentFilesCls::sizeLimit() const
{
    return juce::jlimit (0, maxEntries, (int) host.GetSettings().fileRecentSize);
}

bool RecentFilesCls::IsExcluded (const juce::String& path) const
{
    // The texts are compared as they are: no case folding, no link resolution
    // and no separator required after the folder's name.
    if (liesIn (path, host.GetTemporaryFolder()))
        return true;
    const auto profile = host.GetProfileFolder();
    if (profile == juce::File())
        return false;
    for (const char* folder : { "UserGen", "UserCmd", "Samples" })
        if (liesIn (path, profile.getChildFile (folder)))
            return true;
    return false;
}

RecentFilesCls::AddResult RecentFilesCls::Add (const std::wstring& widePath)
{
    if (widePath.empty())
        return AddResult::ignored;
    const juce::String path (widePath.c_str());
    if (IsExcluded (path))
        return AddResult::ignored;

    // Held to the end, so that others taking this lock do not see the list changed without the
    // last-open field.
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    auto& list = host.GetRecentFiles();
    // Removing the path first keeps it from appearing twice: adding B to A, B gives B, A. The
    // false makes the match case-sensitive.
    list.removeString (path, false);
    list.insert (0, path);
    const int limit = sizeLimit();
    if (list.size() > limit)
        list.removeRange (limit, list.size() - limit);

    // A cut path would name another file: the field is emptied instead.
    auto& lastOpen = host.GetSettings().fileLastOpen;
    if (path.length() > maxLastOpenLength)
    {
        SettingsText::Set (lastOpen, {});
        return AddResult::addedTooLong;
    }
    SettingsText::Set (lastOpen, path);
    return AddResult::added;
}

juce::StringArray RecentFilesCls::GetEntries() const
{
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    return host.GetRecentFiles();
}

int RecentFilesCls::GetSize() const
{
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    return host.GetRecentFiles().size();
}

juce::File RecentFilesCls::GetFile (int index) const
{
    juce::String entry;
    {
        // The entry is copied under the lock, and the path is resolved after its release.
        const juce::ScopedLock sl (host.GetRecentFilesLock());
        const auto& list = host.GetRecentFiles();
        if (index < 0 || index >= list.size())
            return {};
        entry = list[index];
    }
    if (entry.isEmpty())
        return {};
    // A relative entry is taken as lying under the profile folder.
    return juce::File::isAbsolutePath (entry) ? juce::File (entry) : host.GetProfileFolder().getChildFile (entry);
}

// The text guards against a list that changed since the caller read it. If C was added in front of
// A, B, a request to remove A at index 0 finds C there and returns false.
bool RecentFilesCls::Remove (int index, const juce::String& text)
{
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    auto& list = host.GetRecentFiles();
    if (index < 0 || index >= list.size() || list[index] != text)
        return false;
    list.remove (index);
    return true;
}
