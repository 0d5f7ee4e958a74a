/*
 * Reads the command line and settles which folder holds the profiles. ParseOptions reports trouble
 * in the result's error text and ProfilesFolder through its error argument with an empty File, so
 * the caller decides what to print and how to exit. A folder named by the user is taken as given,
 * while the default one is made here and checked before it is used.
 */
#include "HeadlessOptions.h"

#include "commands/remote/LocalChannel.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Headless
{
namespace
{
constexpr const char* ownFolderName = "corvantix-headless";
}

// Stops at the first error or help request, so "--help --bogus" asks for help but "--bogus --help"
// is an error. When -p is given twice, the later folder wins.
Options ParseOptions (int argc, const char* const* argv)
{
    Options o;
    for (int i = 1; i < argc && o.error.isEmpty() && ! o.help; ++i)
    {
        const juce::String a (argv[i]);
        if (a == "-h" || a == "--help")
            o.help = true;
        else if (a == "-p" || a == "--profiles")
        {
            // An empty folder name is refused like a missing one, because empty profiles means
            // that the default folder is wanted.
            if (i + 1 >= argc || juce::String (argv[i + 1]).isEmpty())
                o.error = a + " needs a folder";
            else
                o.profiles = argv[++i];
        }
        else
            o.error = "unknown argument \"" + a + "\"";
    }
    return o;
}

const char* Usage()
{
    return "Usage: corvantix-headless [-p FOLDER]\n"
           "\n"
           "Runs Corvantix without a window: the simulated controller, the motion\n"
           "engine and the command table, driven through the text commands of the\n"
           "local channel (the socket \"Corvantix\" in the user's runtime directory).\n"
           "Prints \"ready\" once it serves; runs until the command \"exit\", SIGTERM\n"
           "or SIGINT.\n"
           "\n"
           "  -p, --profiles FOLDER  keep the profile \"Headless\" in FOLDER (made when\n"
           "                         missing); without it, in \"corvantix-headless\" in\n"
           "                         the user's private directory ($XDG_RUNTIME_DIR,\n"
           "                         else corvantix-<uid> in the temporary folder),\n"
           "                         which must belong to the user with mode 0700\n"
           "  -h, --help             print this text and end\n";
}

juce::File ProfilesFolder (const Options& options, std::string& error)
{
    // getChildFile resolves a relative path against the working directory and returns an absolute
    // path unchanged. The folder is not created here.
    if (options.profiles.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (options.profiles);

    const std::string base = LocalChannel::FindDirectory (error);
    if (base.empty())
        return {};
    const std::string dir = base + "/" + ownFolderName;
    // A folder left by an earlier run is no error; the checks below apply to it just as to a new
    // one.
    if (::mkdir (dir.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + dir + ": " + std::strerror (errno);
        return {};
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory fails S_ISDIR. The mask 077
    // picks the bits of group and others: 0700 leaves 0 and passes, 0750 leaves 050 and is
    // refused.
    if (::lstat (dir.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        error = dir + " is not a directory";
    else if (info.st_uid != ::getuid())
        error = dir + " belongs to another user";
    else if ((info.st_mode & 077) != 0)
        error = dir + " is open to other users; it must have mode 0700";
    else
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (dir));
    return {};
}
} // namespace Headless
