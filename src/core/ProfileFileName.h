#pragma once

#include <string>

namespace juce
{
class File;
}

namespace Corvantix
{

/** The rule for file names that a G-code program or an expression hands to
    the system (the comment commands that write or read files, the sound files
    of the sound slots): a name is taken relative to the profile folder, and a
    name that could reach anything outside it is refused. A program may come
    from anywhere, so it must not be able to overwrite or read the settings of
    another profile or any other file.

    Refused: an empty name, an absolute name (beginning with "/", "\", "~" or
    a drive letter and ":"), and any name with a ".." component (with "/" or
    "\" as separator). White space around the name is not part of it. */
class ProfileFileName
{
public:
    /** True when the name may be used; otherwise false with the operator's
        message in message. */
    static bool Check (const std::string& nameUtf8, std::string& message);

    /** Check, then the file under folder; false (file unchanged) when refused
        or when the result would not lie inside folder. */
    static bool Resolve (const std::string& nameUtf8, const juce::File& folder, juce::File& file,
                         std::string& message);

    /** Resolve under the profile folder of the application services; false
        with "No profile folder" while none is resolved. */
    static bool ResolveInAppProfile (const std::string& nameUtf8, juce::File& file, std::string& message);
};

} // namespace Corvantix
