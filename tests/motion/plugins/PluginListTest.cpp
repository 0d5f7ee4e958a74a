/*
 * Runs the plug-in registry against real shared libraries: a test lays out a temporary profile,
 * writes the list file, calls Load and compares the outcome with what the libraries did. Two
 * records serve as evidence: the journal file, to which the libraries append a line per call, and
 * the log lines kept by the recording services. The fixture must exist before Load, because it
 * copies the libraries and sets the environment variable through which they find the journal.
 * Where a test uses both, the fixture is declared before the registry, so the registry goes first
 * and its unload lines still reach the journal.
 */
#include "motion/plugins/PluginListCls.h"

#include "expression/Evaluator.h"
#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include "support/TestPaths.h"

namespace
{
using CorvantixTest::RecordingAppServices;
using CorvantixTest::TempFolder;

/** A profile folder with a plug-in folder holding copies of the test plug-ins,
    a journal the plug-ins write their calls into, and the log kept. */
struct PluginFixture
{
    // The members depend on this order: the profile and the journal are paths inside temp, the
    // plug-in folder is a path inside the profile, and the services take the finished profile.
    // Moving one above its source would read an unconstructed object.
    TempFolder temp;
    juce::File profile = temp.File ("profile");
    juce::File plugins = profile.getChildFile (PluginListCls::pluginFolderName);
    juce::File journal = temp.File ("journal.txt");
    RecordingAppServices services { profile };

    PluginFixture()
    {
        // Creates the missing parent too, so the profile folder exists by the time WriteList puts
        // the list into it.
        plugins.createDirectory();
        for (auto* name : { "PluginA.so", "PluginB.so", "PluginNoInit.so", "PluginHalf.so" })
            juce::File (CORVANTIX_TEST_PLUGIN_DIR).getChildFile (name).copyFileTo (plugins.getChildFile (name));
        // The libraries look this variable up again at every call, so it has to stay set until the
        // last one is unloaded, not just during Load.
        setenv ("CORVANTIX_TEST_PLUGIN_JOURNAL", journal.getFullPathName().toRawUTF8(), 1);
    }
    // Without the variable a library returns from its journal function before opening any file, so
    // nothing is written after this point.
    ~PluginFixture() { unsetenv ("CORVANTIX_TEST_PLUGIN_JOURNAL"); }

    // Replaces the whole file, so the text passed in is the complete list.
    void WriteList (const juce::String& text) { profile.getChildFile (PluginListCls::listFileName).replaceWithText (text); }
    /** The calls the plug-ins saw, one "what name value" a line, joined with "|". */
    juce::String Journal() const
    {
        // A journal that was never written reads as empty text and gives an empty string, not a
        // failure.
        juce::StringArray lines;
        lines.addLines (journal.loadFileAsString());
        lines.removeEmptyStrings();
        return lines.joinIntoString ("|");
    }
};
}

TEST (PluginList, LoadsListedLibrariesFromThePluginFolderAndSkipsTheRest)
{
    PluginFixture fx;
    // Four of these nine lines are bare names that get as far as an attempt to open a file; two of
    // them load. The two path lines end in the name of a library that does exist, so they are
    // turned down for their form, not for a missing file.
    fx.WriteList ("; the operator's plug-ins\n"
                  "   ; an indented comment\n"
                  "\n"
                  "  PluginA.so  \n"
                  "PluginNoInit.so\n"
                  "Missing.so\n"
                  "../profile/Plugins/PluginB.so\n"
                  "/tmp/PluginB.so\n"
                  "PluginB.so\n");

    PluginListCls list;
    EXPECT_EQ (list.Load(), 2);
    EXPECT_EQ (list.GetCount(), 2);
    ASSERT_NE (list.GetPlugin ("PluginA.so"), nullptr);
    EXPECT_NE (list.GetPlugin ("PluginB.so"), nullptr);
    EXPECT_EQ (list.GetPlugin ("PluginNoInit.so"), nullptr);
    EXPECT_EQ (list.GetPlugin ("pluginA.so"), nullptr);   // names compare exactly
    EXPECT_EQ (list.GetPlugin (""), nullptr);

    // The library without "Initialize" was opened and closed again at once.
    EXPECT_EQ (fx.Journal(), "init PluginA 0|unload PluginNoInit 0|init PluginB 0");

    // Two loads logged; a failure each for the library without "Initialize",
    // the missing file and the two lines that are not bare file names.
    EXPECT_EQ (fx.services.Count ("Plug-in loaded:"), 2);
    EXPECT_EQ (fx.services.Count ("\"Initialize\""), 1);
    EXPECT_EQ (fx.services.Count ("could not be opened"), 1);
    EXPECT_EQ (fx.services.Count ("not a file name"), 2);

    // The walk hands each entry out through the pointer. The step past the last entry returns
    // false and also sets the pointer to null, so no stale entry is left in the caller's hand.
    PluginEntry* e = nullptr;
    int seen = 0;
    for (bool more = list.First (e); more; more = list.Next (e))
        ++seen;
    EXPECT_EQ (seen, 2);
    EXPECT_EQ (e, nullptr);
}

TEST (PluginList, ANameBeginningWithATildeIsAFileOfThePluginFolder)
{
    // The framework reads such a name as a home folder or a bare library
    // name for the system's search; here it is a file of the folder, or nothing.
    PluginFixture fx;
    // The path is joined as text because getChildFile would take a name starting with a tilde as
    // an absolute path and leave the plug-in folder.
    const juce::File renamed (fx.plugins.getFullPathName() + "/~PluginA.so");
    ASSERT_TRUE (fx.plugins.getChildFile ("PluginA.so").moveFileTo (renamed));
    // The first line names the renamed copy; the other three have no file in the folder, which
    // accounts for one load and three failures.
    fx.WriteList ("~PluginA.so\n~\n~root\n~libc.so.6\n");

    PluginListCls list;
    EXPECT_EQ (list.Load(), 1);
    EXPECT_NE (list.GetPlugin ("~PluginA.so"), nullptr);
    EXPECT_EQ (fx.Journal(), "init PluginA 0");
    // Log lines are matched against this prefix. Three failures with it and three failures in
    // total mean that no attempt was made on a path elsewhere.
    const auto folder = fx.plugins.getFullPathName() + "/~";
    EXPECT_EQ (fx.services.LinesWith ({ "Plug-in loaded:", (folder + "PluginA.so").toRawUTF8() }).size(), 1);
    // Every other line was looked for in the folder only, and is not there.
    EXPECT_EQ (fx.services.LinesWith ({ "could not be opened:", folder.toRawUTF8() }).size(), 3)
        << fx.services.GetLines().joinIntoString ("\n");
    EXPECT_EQ (fx.services.Count ("could not be opened"), 3);
}

TEST (PluginList, NothingToLoad)
{
    {
        // A profile without a list is a normal state: Load returns 0 and logs nothing.
        PluginFixture fx;   // no "Plugin.txt"
        PluginListCls list;
        EXPECT_EQ (list.Load(), 0);
        EXPECT_TRUE (fx.services.GetLines().isEmpty());
    }
    {
        PluginFixture fx;
        fx.WriteList ("; only\n  ;comments\n\n");
        PluginListCls list;
        EXPECT_EQ (list.Load(), 0);
        EXPECT_TRUE (fx.services.GetLines().isEmpty());
    }
    {
        // Built without a profile folder; Load has to cope with that and return 0.
        RecordingAppServices noProfile;
        PluginListCls list;
        EXPECT_EQ (list.Load(), 0);
    }
}

TEST (PluginList, AListThatIsNoRegularFileIsRefusedWithoutHoldingUpTheStart)
{
    struct Case
    {
        const char* what;
        // Reports whether the special file could be created, so that a failed setup ends the test
        // there and is not taken for a refusal by Load.
        std::function<bool (const std::string&)> make;
    };
    // Opening a FIFO for reading waits for a writer, and reading /dev/zero never reaches an end. A
    // plain open and read would therefore hang on the first and grow without limit on the second.
    // The link also shows that the type of its target counts.
    const Case cases[] = {
        { "a FIFO", [] (const std::string& path) { return ::mkfifo (path.c_str(), 0600) == 0; } },
        { "a link to a device", [] (const std::string& path) { return ::symlink ("/dev/zero", path.c_str()) == 0; } },
    };
    for (const auto& k : cases)
    {
        // A new profile per case, because mkfifo and symlink both fail when the path is already
        // taken.
        PluginFixture fx;
        const auto path = fx.profile.getChildFile (PluginListCls::listFileName).getFullPathName().toStdString();
        ASSERT_TRUE (k.make (path)) << k.what;
        PluginListCls list;
        EXPECT_EQ (list.Load(), 0) << k.what;     // returns: neither blocks nor grows
        EXPECT_EQ (fx.services.Count ("Plug-in list not read:"), 1) << k.what;
        EXPECT_EQ (fx.services.Count ("not a regular file"), 1) << k.what;
    }
}

TEST (PluginList, ParseLineTakesOnlyBareFileNames)
{
    struct Case { const char* line; bool ok; const char* name; };
    // A backslash counts as a separator here as a slash does, and the two dot names are refused
    // although they contain neither. The last literal is split because the hex escape would
    // otherwise take the following "b" as one more digit.
    const Case cases[] = {
        { "  lib.so\t", true, "lib.so" },
        { "name with blanks.so", true, "name with blanks.so" },
        { "", false, "" },
        { "   ", false, "" },
        { " ;lib.so", false, "" },
        { "/usr/lib/lib.so", false, "" },
        { "sub/lib.so", false, "" },
        { "..\\lib.so", false, "" },
        { "..", false, "" },
        { ".", false, "" },
        { "a\x01" "b.so", false, "" },
    };
    for (auto& c : cases)
    {
        juce::String name;
        EXPECT_EQ (PluginListCls::ParseLine (c.line, name), c.ok) << c.line;
        // The name is compared for accepted lines only; what a refused line leaves in it is not
        // laid down here.
        if (c.ok)
        {
            EXPECT_EQ (name, juce::String (c.name));
        }
    }
}

TEST (PluginList, FirstLibraryWithTheWholePairIsTheKinematicsPlugin)
{
    PluginFixture fx;
    // PluginHalf.so comes first and loads like the others, yet it is passed over because it lacks
    // "MetamorphInv". PluginB.so comes too late to be chosen.
    fx.WriteList ("PluginHalf.so\nPluginA.so\nPluginB.so\n");
    PluginListCls list;
    ASSERT_EQ (list.Load(), 3);
    ASSERT_EQ (list.GetKinematicsPlugin(), list.GetPlugin ("PluginA.so"));
    EXPECT_EQ (list.GetForwardTransform(), list.GetPlugin ("PluginA.so")->GetFunction ("MetamorphFor"));
    EXPECT_EQ (list.GetInverseTransform(), list.GetPlugin ("PluginA.so")->GetFunction ("MetamorphInv"));
    // Looked up, never called.
    EXPECT_FALSE (fx.journal.loadFileAsString().contains ("for "));
}

TEST (PluginList, ALibraryListedTwiceKeepsTheSecondEntryAndAValidKinematicsPair)
{
    PluginFixture fx;
    fx.WriteList ("PluginA.so\nPluginA.so\n");
    PluginListCls list;
    // Load counts successful loads, GetCount the entries kept, so a repeated name gives 2 and 1.
    EXPECT_EQ (list.Load(), 2);
    EXPECT_EQ (list.GetCount(), 1);
    // No unload line shows up, because the system loader counts references to the same file: as
    // long as one handle is open, the library stays mapped and its destructor does not run.
    EXPECT_EQ (fx.Journal(), "init PluginA 0|init PluginA 0");

    // The entry that replaced the first one is the kinematics plug-in, with
    // pointers into its own (open) library.
    auto* a = list.GetPlugin ("PluginA.so");
    ASSERT_EQ (list.GetKinematicsPlugin(), a);
    EXPECT_EQ (list.GetForwardTransform(), a->GetFunction ("MetamorphFor"));
}

TEST (PluginList, ShutdownCallsEveryLibraryOnceBeforeAnyIsClosed)
{
    PluginFixture fx;
    fx.WriteList ("PluginA.so\nPluginB.so\n");
    PluginListCls list;
    ASSERT_EQ (list.Load(), 2);
    list.ShutdownAll();
    // The transform pointers lead into the libraries' code, so they must be dropped along with the
    // entries; a call through one afterwards would jump into unmapped memory.
    EXPECT_EQ (list.GetCount(), 0);
    EXPECT_EQ (list.GetKinematicsPlugin(), nullptr);
    EXPECT_EQ (list.GetForwardTransform(), nullptr);

    const auto j = fx.Journal();
    // The first four calls are fixed in order; after them only an unload may follow, and which
    // library goes first is left open.
    EXPECT_TRUE (j.startsWith ("init PluginA 0|init PluginB 0|shutdown PluginA 0|shutdown PluginB 0|unload")) << j;
    EXPECT_TRUE (j.contains ("unload PluginA 0") && j.contains ("unload PluginB 0")) << j;
}

TEST (PluginList, DestructionClosesWithoutShutdown)
{
    PluginFixture fx;
    fx.WriteList ("PluginA.so\n");
    {
        // The inner scope ends the registry's life before the journal is read.
        PluginListCls list;
        ASSERT_EQ (list.Load(), 1);
    }
    EXPECT_EQ (fx.Journal(), "init PluginA 0|unload PluginA 0");
}

TEST (PluginList, CallsExportedFunctionsWithTheRoundedExpressionValue)
{
    PluginFixture fx;
    fx.WriteList ("PluginA.so\n");
    PluginListCls list;
    ASSERT_EQ (list.Load(), 1);
    Corvantix::ExpressionUtils::Evaluator ev;

    // The result tells whether the function was found and called, not whether the expression was
    // good: the three calls with an unusable expression still return true and pass 0.
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", 7));
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", "2.5", ev));     // halves away from zero
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", "-2.5", ev));
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", "", ev));        // no expression: 0
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", "1 +", ev));     // an error: 0
    EXPECT_TRUE (list.CallFunction ("PluginA.so", "Bump", "1e300", ev));   // no 32-bit value: 0
    EXPECT_FALSE (list.CallFunction ("PluginA.so", "NoSuchFunction", 1));
    // PluginB.so lies in the folder but is not on the list, so it cannot be called.
    EXPECT_FALSE (list.CallFunction ("PluginB.so", "Bump", 1));

    // Six calls leave six lines: 7 as given, 2.5 as 3, -2.5 as -3, then three zeros. The two
    // refused calls leave none.
    EXPECT_EQ (fx.Journal(), "init PluginA 0|bump PluginA 7|bump PluginA 3|bump PluginA -3|"
                             "bump PluginA 0|bump PluginA 0|bump PluginA 0");
}
