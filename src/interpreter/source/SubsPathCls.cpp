/*
 * Finds subroutine files by trying folders in order and taking the first candidate that opens for
 * reading. The folder list and the base folder belong together: BuildFromSettings fills both,
 * CopyFrom copies both, and the two searches pass each entry through ResolveFolder before use.
 * Order is therefore priority, and a file in an earlier folder hides one of the same name in a
 * later folder.
 */
#include "interpreter/source/SubsPathCls.h"

#include "core/FileUtils.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace Interpreter
{

void SubsPathCls::Clear()
{
    Corvantix::WStringList::Clear();
    BaseFolder.clear();
}

void SubsPathCls::CopyFrom (const SubsPathCls& other)
{
    if (&other == this)
        return;
    Assign (other);
    BaseFolder = other.BaseFolder;
}

std::wstring SubsPathCls::ResolveFolder (const std::wstring& folder) const
{
    if (folder.empty() || folder[0] != L'.')
        return folder;

    // With the base /p, "./Sub" already brings its slash and ".Sub" gets one added, so both give
    // /p/Sub. A lone "." gives /p/.
    std::wstring result = BaseFolder;
    if (folder.size() < 2 || folder[1] != L'/')
        result += L'/';
    result += folder.substr (1);
    return result;
}

bool SubsPathCls::canOpen (const std::wstring& path)
{
    FILE* f = Corvantix::FOpenW (path, "rb");
    if (f == nullptr)
        return false;
    std::fclose (f);
    return true;
}

bool SubsPathCls::FindFile (const std::wstring& fileName, const std::wstring& folder, std::wstring& path) const
{
    // The caller's own folder goes before the listed ones; an empty one is skipped, as it would
    // otherwise make a candidate at the root, "/" + name.
    if (! folder.empty())
    {
        const std::wstring candidate = ResolveFolder (folder) + L"/" + fileName;
        if (canOpen (candidate))
        {
            path = candidate;
            return true;
        }
    }

    for (const std::wstring& entry : lines)
    {
        if (entry.empty())
            continue;

        const std::wstring candidate = ResolveFolder (entry) + L"/" + fileName;
        if (canOpen (candidate))
        {
            path = candidate;
            return true;
        }
    }

    // Emptied on failure so that the caller does not go on with a path from an earlier search.
    path.clear();
    return false;
}

bool SubsPathCls::FindNumberedFile (int number, const std::wstring& extension, std::wstring& path) const
{
    const std::wstring prefix = L"o" + std::to_wstring (number);

    for (const std::wstring& entry : lines)
    {
        if (entry.empty())
            continue;

        const std::wstring dir = ResolveFolder (entry) + L"/";
        Corvantix::WStringList names;
        Corvantix::ListFilesW (names, dir, false, extension, prefix);

        // Within one folder the listing's order decides between several matches, such as
        // o1000.gcode and o1000-part.gcode. A name that does not open is passed over and the
        // search goes on.
        for (int i = 0; i < names.GetCount(); ++i)
        {
            const std::wstring& name = names.GetAtRef (i);
            // o1000 must not match o10001: the character after the number is no digit.
            if (name.size() > prefix.size() && name[prefix.size()] >= L'0' && name[prefix.size()] <= L'9')
                continue;

            const std::wstring candidate = dir + name;
            if (canOpen (candidate))
            {
                path = candidate;
                return true;
            }
        }
    }

    path.clear();
    return false;
}

void SubsPathCls::BuildFromSettings (const std::wstring& profileFolder, const std::wstring& folderLines)
{
    Clear();

    const juce::File profile (juce::String (profileFolder.c_str()));
    BaseFolder = profile.getFullPathName().toWideCharPointer();

    const juce::File scripts = profile.getChildFile ("Scripts");
    bool scriptsListed = false;

    // The framework's line splitter gives a last, empty line after a final line break.
    juce::StringArray items;
    items.addLines (juce::String (folderLines.c_str()));

    for (const juce::String& item : items)
    {
        // getChildFile returns an absolute path as it is and resolves any other text against the
        // profile folder. Lines that name no existing folder are dropped without a message.
        const juce::File folder = item.isEmpty() ? profile : profile.getChildFile (item);
        if (! folder.isDirectory())
            continue;

        lines.push_back (folder.getFullPathName().toWideCharPointer());
        if (folder == scripts)
            scriptsListed = true;
    }

    // Scripts keeps its place when the settings list it, so a user can rank it before other
    // folders. When appended here it is not checked for existence; a search in a missing folder
    // simply finds nothing.
    if (! scriptsListed)
        lines.push_back (scripts.getFullPathName().toWideCharPointer());
}

} // namespace Interpreter
