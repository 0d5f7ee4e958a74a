#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Headless
{
/** The command line of corvantix-headless. */
struct Options
{
    bool help = false;
    /** -p or --profiles as given; empty: the user's own folder. */
    juce::String profiles;
    /** What is wrong with the command line; empty when nothing. */
    juce::String error;
};

Options ParseOptions (int argc, const char* const* argv);

/** The text --help prints. */
const char* Usage();

/** The folder the profiles are kept in: the one the options name (made when
    missing), else "corvantix-headless" in the user's private directory (the
    local channel's: $XDG_RUNTIME_DIR, else corvantix-<uid> in the temporary
    folder). That one is made with mode 0700 and used only while it is a real
    directory of this user that no one else may enter, so that another user
    cannot plant or read the profile. An empty result comes with the reason
    in error. */
juce::File ProfilesFolder (const Options& options, std::string& error);
} // namespace Headless
