/*
 * Vets a file name first as text, then as a resolved path. The profile lookup supplies a folder,
 * and the folder-based step runs the textual check before asking JUCE whether the result lies
 * beneath that folder. Each refusal returns false with a message, and the output file is assigned
 * only after the last test.
 */
#include "core/ProfileFileName.h"

#include "core/AppServices.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <cctype>

namespace Corvantix
{

namespace
{
    bool IsSeparator (char c) noexcept { return c == '/' || c == '\\'; }

    // Needs a non-empty name, which Check ensures; "C:x" counts as absolute even with no separator
    // after the colon.
    bool IsAbsolute (const std::string& name) noexcept
    {
        if (IsSeparator (name[0]) || name[0] == '~')
            return true;
        return name.size() >= 2 && name[1] == ':' && std::isalpha (static_cast<unsigned char> (name[0])) != 0;
    }

    bool ClimbsOut (const std::string& name)
    {
        std::size_t start = 0;
        // For "a/.." the passes compare "a", then ".."; a name like "a..b" is one component and
        // passes.
        while (start <= name.size())
        {
            std::size_t end = start;
            while (end < name.size() && ! IsSeparator (name[end]))
                ++end;
            if (name.compare (start, end - start, "..") == 0 && end - start == 2)
                return true;
            start = end + 1;
        }
        return false;
    }
}

bool ProfileFileName::Check (const std::string& nameUtf8, std::string& message)
{
    const std::string name = StrTrimCopy (nameUtf8);
    if (name.empty())
    {
        message = "File name is missing";
        return false;
    }
    if (IsAbsolute (name) || ClimbsOut (name))
    {
        message = "File name '" + name + "' must be relative to the profile folder";
        return false;
    }
    return true;
}

bool ProfileFileName::Resolve (const std::string& nameUtf8, const juce::File& folder, juce::File& file,
                               std::string& message)
{
    if (! Check (nameUtf8, message))
        return false;

    const std::string name = StrTrimCopy (nameUtf8);
    const juce::File result = folder.getChildFile (StdToJuceString (name));
    // A folder is not its own child, so a name resolving to the folder itself is refused too.
    if (! result.isAChildOf (folder))
    {
        message = "File name '" + name + "' must be relative to the profile folder";
        return false;
    }
    file = result;
    return true;
}

bool ProfileFileName::ResolveInAppProfile (const std::string& nameUtf8, juce::File& file, std::string& message)
{
    const juce::File folder = GetAppServices().GetProfileFolder();
    // Stops before Resolve can build a path on an empty File.
    if (folder == juce::File())
    {
        message = "No profile folder";
        return false;
    }
    return Resolve (nameUtf8, folder, file, message);
}

} // namespace Corvantix
