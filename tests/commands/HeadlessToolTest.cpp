// corvantix-headless itself: its command line, and where it keeps its
// profile when no folder is named.
#include "RemoteFixture.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace CorvantixTest;

// Each row gives the tool arguments that must end it before an instance comes up, so the socket
// path is checked for absence after every run.
TEST (HeadlessTool, CommandLineHelpAndMistakesStartNothing)
{
    ScopedRuntimeDir runtime;
    struct Row
    {
        juce::StringArray args;
        juce::uint32 exitCode;
        bool onErrors;          ///< the text is on the error stream
        const char* text;
    };
    const Row rows[] = {
        { { "--help" }, 0, false, "Usage: corvantix-headless" },
        { { "-h" }, 0, false, "-p, --profiles FOLDER" },
        { { "--profiles" }, 2, true, "--profiles needs a folder" },
        { { "-x" }, 2, true, "unknown argument \"-x\"" },
        { { "-p", "somewhere", "extra" }, 2, true, "Usage: corvantix-headless" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.args.joinIntoString (" "));
        // The tool's own path comes first, so the row with -p, somewhere and extra runs as a
        // command of four entries.
        juce::StringArray command { BuiltTool ("corvantix-headless").getFullPathName() };
        command.addArray (r.args);
        const ToolRun run = RunTool (command, r.onErrors);
        // A run that does not finish has no exit code worth comparing, so the test stops here.
        ASSERT_TRUE (run.finished) << "it started an instance";
        EXPECT_EQ (run.exitCode, r.exitCode);
        EXPECT_TRUE (run.output.contains (r.text)) << run.output;
        EXPECT_FALSE (juce::File (runtime.SocketPath()).exists());
    }
}

TEST (HeadlessTool, KeepsItsProfileInAFolderOnlyItsUserMayEnter)
{
    ScopedRuntimeDir runtime;
    const juce::File own = juce::File (runtime.Path()).getChildFile ("corvantix-headless");
    {
        // The inner scope ends the instance before its folder is examined and then replaced.
        HeadlessInstance instance (runtime, nullptr, false);
        ASSERT_TRUE (instance.IsReady());
        EXPECT_EQ (RawClient (instance.socketPath).Ask ("profname"), "Headless");
        EXPECT_EQ (instance.Stop(), 0);
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link standing where the folder should be would
    // fail the directory check.
    ASSERT_EQ (::lstat (own.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISDIR (info.st_mode));
    EXPECT_EQ (info.st_uid, ::getuid());
    // The mask keeps the permission bits alone; 0700 lets the owner read, write and enter, and
    // nobody else.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_TRUE (own.getChildFile ("Headless").isDirectory());

    // A folder planted in its place, or one open to others, is not used.
    TempFolder elsewhere;
    const std::pair<const char*, std::function<void()>> plants[] = {
        { "not a directory", [&] { ::symlink (elsewhere.Folder().getFullPathName().toRawUTF8(), own.getFullPathName().toRawUTF8()); } },
        { "open to other users", [&] {
             // The mode of a new directory depends on the process's umask, so chmod sets 0755
             // explicitly.
             own.createDirectory();
             ::chmod (own.getFullPathName().toRawUTF8(), 0755);
         } },
    };
    for (const auto& [reason, plant] : plants)
    {
        SCOPED_TRACE (reason);
        // Passing false keeps the deletion from following a link into the other folder. The unlink
        // after it covers a link that is still there; its failure on a missing path does not
        // matter.
        own.deleteRecursively (false);
        ::unlink (own.getFullPathName().toRawUTF8());
        plant();
        const ToolRun run = RunTool ({ BuiltTool ("corvantix-headless").getFullPathName() }, true);
        ASSERT_TRUE (run.finished) << "it started an instance";
        EXPECT_EQ (run.exitCode, 1u);
        EXPECT_TRUE (run.output.contains (reason)) << run.output;
        // The folder behind the planted link must stay untouched.
        EXPECT_FALSE (elsewhere.Folder().getChildFile ("Headless").exists());
        EXPECT_FALSE (juce::File (runtime.SocketPath()).exists());
    }
    ::unlink (own.getFullPathName().toRawUTF8());
}
