// The recent files: order, bound, exclusions, the last file opened and the
// names of the recent-file commands.
#include "CommandsFixture.h"

#include "settings/SettingsText.h"

#include <thread>

using namespace CorvantixTest;

namespace
{
// Paths go in through the command table and the results are read back from the host: the list from
// recentFiles, the last file from the settings.
class RecentFiles : public CommandsTest
{
protected:
    RecentFiles()
    {
        // Roomy enough that the order and exclusion tests never reach the bound; tests of the
        // bound set their own value.
        host.settings.fileRecentSize = 30;
        // The exclusion test's import.nc lies below this folder, so the two paths must change
        // together.
        host.temporaryFolder = juce::File ("/var/tmp/corvantix-test-temp");
        Build();
    }

    void Add (const juce::String& path) { commands->AddRecentFile (path.toWideCharPointer()); }
    juce::String LastOpen() { return SettingsText::Get (host.settings.fileLastOpen); }
};
}

TEST_F (RecentFiles, NewestFirstAndMovedToTheHead)
{
    for (const char* p : { "/cnc/a.nc", "/cnc/b.nc", "/cnc/c.nc", "/cnc/d.nc" })
        Add (p);
    EXPECT_EQ (host.recentFiles, juce::StringArray ({ "/cnc/d.nc", "/cnc/c.nc", "/cnc/b.nc", "/cnc/a.nc" }));

    Add ("/cnc/b.nc");   // third: moves to the head, the length stays
    EXPECT_EQ (host.recentFiles, juce::StringArray ({ "/cnc/b.nc", "/cnc/d.nc", "/cnc/c.nc", "/cnc/a.nc" }));
    EXPECT_EQ (LastOpen(), "/cnc/b.nc");

    // The commands are named after the list.
    EXPECT_EQ (Record (9).GetDisplayName(), "/cnc/b.nc");
    // Record 9 names entry 0, so record 12 names entry 3, the last of the four. Record 13 has no
    // entry and shows its numbered name, counted from 1.
    EXPECT_EQ (Record (12).GetDisplayName(), "/cnc/a.nc");
    EXPECT_EQ (Record (13).GetDisplayName(), "Recent 5");

    Add ("/CNC/B.NC");   // another file: the comparison keeps letter case
    EXPECT_EQ (host.recentFiles.size(), 5);

    // An empty path adds nothing: the four files and the upper-case one remain.
    Add ("");
    EXPECT_EQ (host.recentFiles.size(), 5);
}

TEST_F (RecentFiles, TheListIsBounded)
{
    host.settings.fileRecentSize = 3;
    for (int i = 0; i < 10; ++i)
        Add ("/cnc/" + juce::String (i) + ".nc");
    EXPECT_EQ (host.recentFiles, juce::StringArray ({ "/cnc/9.nc", "/cnc/8.nc", "/cnc/7.nc" }));

    // Never more than the commands of the family, whatever the setting says.
    host.settings.fileRecentSize = 5000;
    // x0 to x149 go in and the newest 100 stay, x149 down to x50. The last entry, index 99,
    // belongs to record 9 + 99 = 108.
    for (int i = 0; i < 150; ++i)
        Add ("/cnc/x" + juce::String (i) + ".nc");
    EXPECT_EQ (host.recentFiles.size(), 100);
    EXPECT_EQ (Record (108).GetDisplayName(), "/cnc/x50.nc");

    // With a size of 0 the next add empties the list, yet the last file opened is still recorded.
    host.settings.fileRecentSize = 0;
    Add ("/cnc/last.nc");
    EXPECT_TRUE (host.recentFiles.isEmpty());
    EXPECT_EQ (LastOpen(), "/cnc/last.nc");
}

TEST_F (RecentFiles, SystemFoldersNeverEnterTheList)
{
    const auto p = profile.Folder().getFullPathName();
    Add ("/cnc/kept.nc");
    const juce::String excluded[] = {
        p + "/Samples/demo.nc",
        p + "/UserCmd/probe.nc",
        p + "/UserCmdOld/probe.nc",     // the folder's name only begins with UserCmd
        p + "/UserGen/gear.nc",
        "/var/tmp/corvantix-test-temp/import.nc",
    };
    for (const auto& path : excluded)
    {
        Add (path);
        // An excluded path must leave both the list and the last file opened as they were.
        EXPECT_EQ (host.recentFiles, juce::StringArray ("/cnc/kept.nc")) << path;
        EXPECT_EQ (LastOpen(), "/cnc/kept.nc") << path;
    }
    // Only certain folders of the profile are excluded, not the profile folder as a whole.
    Add (p + "/Programs/part.nc");
    EXPECT_EQ (host.recentFiles.size(), 2);
}

TEST_F (RecentFiles, APathTooLongForTheLastFileIsNotCut)
{
    const auto longPath = "/cnc/" + juce::String::repeatedString ("d", 1100) + ".nc";
    Add ("/cnc/short.nc");
    Add (longPath);
    EXPECT_EQ (host.recentFiles[0], longPath);
    // The last file becomes empty: neither a shortened path nor the earlier short.nc may stand
    // there.
    EXPECT_EQ (LastOpen(), "");
    EXPECT_EQ (host.CountLog ("too long"), 1);
}

TEST_F (RecentFiles, WorkersAndTheMessageThreadAddAtOnce)
{
    // Four workers add 50 distinct paths each, 200 in all, so the list is also trimmed while they
    // compete.
    host.settings.fileRecentSize = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back ([this, t]
        {
            for (int i = 0; i < 50; ++i)
                Add ("/cnc/w" + juce::String (t) + "_" + juce::String (i) + ".nc");
        });
    // The checks below read the list without a lock, so all workers must have ended first.
    for (auto& w : workers)
        w.join();

    // Which paths survive depends on the interleaving; only the length and the match between names
    // and entries are fixed.
    EXPECT_EQ (host.recentFiles.size(), 100);
    for (int i = 0; i < host.recentFiles.size(); ++i)
        EXPECT_EQ (Record (9 + i).GetDisplayName(), host.recentFiles[i]) << i;
}
