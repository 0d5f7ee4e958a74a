#pragma once

#include <juce_core/juce_core.h>

#include <string>

class CommandHost;

/** The list of recently opened files behind the recent-file commands: newest
    first, bounded by the setting "fileRecentSize" (never more than the 100
    commands of the family), without the files the system keeps in its
    temporary folder or in the profile's "UserGen", "UserCmd" and "Samples"
    folders. The list itself lives in the global object; every operation takes
    its lock, so program loads on the message thread and exporters on their
    workers may add files at the same time.

    An entry is checked when it is used: a file that no longer exists is never
    handed on to be opened; it leaves the list instead. */
class RecentFilesCls
{
public:
    /** The number of recent-file commands. */
    static constexpr int maxEntries = 100;
    /** The longest text "fileLastOpen" holds, without its terminator. */
    static constexpr int maxLastOpenLength = 1039;

    explicit RecentFilesCls (CommandHost& host);

    /** The result of Add. */
    enum class AddResult
    {
        ignored,    ///< empty or excluded: nothing changed
        added,      ///< at the head of the list; "fileLastOpen" holds it
        addedTooLong///< at the head, but too long for "fileLastOpen", which was emptied
    };

    /** Puts path at the head of the list (removing equal entries), trims the
        list and stores the path in "fileLastOpen". */
    AddResult Add (const std::wstring& path);

    /** The entries now, newest first. */
    juce::StringArray GetEntries() const;
    int GetSize() const;

    /** The file of entry index (a relative entry lies in the profile folder);
        a default File when index names no entry. */
    juce::File GetFile (int index) const;

    /** Removes entry index when it still holds text; false when the list has
        no such entry (it may have changed meanwhile). */
    bool Remove (int index, const juce::String& text);

    /** True when path begins with the temporary folder or one of the profile
        folders whose files never enter the list. */
    bool IsExcluded (const juce::String& path) const;

private:
    int sizeLimit() const;

    CommandHost& host;
};
