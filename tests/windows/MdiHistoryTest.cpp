// The MDI history: which texts an addition compares, the limit of 50, the
// entries in the settings store and in the settings file (written through a
// temporary file), and the command entries that load back only while their
// command keeps its display name.
#include "settings/SettingsUtilsCls.h"
#include "support/TempFolder.h"
#include "windows/mdi/MdiHistory.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray texts (const MdiHistory& h)
{
    juce::StringArray out;
    for (int i = 0; i < h.GetCount(); ++i)
        out.add (h.GetText (i));
    return out;
}

/** The command table as the loader sees it: id 305 is "Edit Program", 5 "Open Last File". */
bool lookUp (int id, juce::String& name)
{
    if (id == 305)
        return name = "Edit Program", true;
    if (id == 5)
        return name = "Open Last File", true;
    return false;
}
} // namespace

TEST (MdiHistory, AnAdditionComparesOnlyTheNewestEntriesAndFiftyAreKept)
{
    MdiHistory h;
    for (const char* t : { "a", "b", "c", "d" })
        EXPECT_TRUE (h.Add (t, 0, 3));
    EXPECT_TRUE (h.Add ("a", 0, 3)) << "the first a is the fourth entry, beyond the three compared";
    EXPECT_EQ (texts (h), juce::StringArray ({ "a", "d", "c", "b", "a" }));
    EXPECT_FALSE (h.Add ("d", 0, 3)) << "d is among the three newest";
    EXPECT_FALSE (h.Add ("a", 0, 1));
    EXPECT_TRUE (h.Add ("A", 0, 3)) << "the comparison is case-sensitive";

    MdiHistory full;
    for (int i = 0; i < 50; ++i)
        full.Add ("G0 X" + juce::String (i), 0, 3);
    ASSERT_EQ (full.GetCount(), 50);
    full.Add ("G0 X50", 0, 3);
    EXPECT_EQ (full.GetCount(), 50);
    EXPECT_EQ (full.GetText (0), "G0 X50");
    EXPECT_EQ (full.GetText (49), "G0 X1") << "the 51st addition drops the oldest";
}

TEST (MdiHistory, MovesAndRemovalsStayInsideTheList)
{
    MdiHistory h;
    for (const char* t : { "c", "b", "a" })
        h.Add (t, 0, 3);
    EXPECT_FALSE (h.SwapWithNext (2)) << "Page Down on the last row";
    EXPECT_FALSE (h.SwapWithNext (-1)) << "Page Up on the first row";
    EXPECT_TRUE (h.SwapWithNext (0));
    EXPECT_EQ (texts (h), juce::StringArray ({ "b", "a", "c" }));
    EXPECT_FALSE (h.Remove (3));
    EXPECT_TRUE (h.Remove (1));
    EXPECT_EQ (texts (h), juce::StringArray ({ "b", "c" }));
    EXPECT_EQ (h.GetText (7), juce::String());
    EXPECT_EQ (h.GetEntry (-1), nullptr);
}

TEST (MdiHistory, TheStoreKeepsTextsAndCommandEntriesInTheSettingsFile)
{
    CorvantixTest::TempFolder folder;
    const auto file = folder.File ("Settings.settings");
    {
        MdiHistory h;
        h.Add ("//Gone", 999, 3);                 // a command that no longer exists
        h.Add ("//Open Last File", 5, 3);
        h.Add ("G0 X1\nG0 Y2", 0, 3);           // a multi-line text
        h.Add ("//Renamed", 305, 3);              // the command has another name now
        h.Add ("/HOME", 700, 3);                  // a "/" text keeps no id in the store
        h.Add ("=1+2", 0, 3);
        SettingsUtilsCls store;
        h.Save (store);
        EXPECT_EQ (store.getValue ("mdiHistoryCount"), "6");
        EXPECT_EQ (store.getValue ("mdiHistory0"), "=1+2");
        EXPECT_EQ (store.getValue ("mdiHistory1"), "/HOME");
        EXPECT_EQ (store.getValue ("mdiHistory2"), "//Renamed|305");
        EXPECT_EQ (store.getValue ("mdiHistory4"), "//Open Last File|5");
        ASSERT_TRUE (store.SaveToFile (file));
    }
    // Only the settings file is left in the folder: it was renamed into place.
    EXPECT_EQ (folder.Folder().getNumberOfChildFiles (juce::File::findFiles), 1);

    SettingsUtilsCls reread;
    ASSERT_TRUE (reread.LoadFromFile (file));
    MdiHistory loaded;
    loaded.Load (reread, lookUp);
    EXPECT_EQ (texts (loaded), juce::StringArray ({ "=1+2", "/HOME", "G0 X1\nG0 Y2", "//Open Last File" }));
    EXPECT_EQ (loaded.GetEntry (3)->command, 5);
    EXPECT_EQ (loaded.GetEntry (1)->command, 0);
}

TEST (MdiHistory, LoadingCollapsesRepeatsAndDropsDamagedEntries)
{
    SettingsUtilsCls store;
    const char* values[] = { "G1 X1", "G1 X1", "", "G1 X2", "//Edit Program", "//Edit Program|305|1",
                             "//Edit Program|0", "//\"Edit|Program\"|305", "//Edit Program|305" };
    store.setValue ("mdiHistoryCount", (int) std::size (values));
    for (int i = 0; i < (int) std::size (values); ++i)
        store.setValue ("mdiHistory" + juce::String (i), values[i]);
    MdiHistory h;
    h.Load (store, lookUp);
    EXPECT_EQ (texts (h), juce::StringArray ({ "G1 X1", "G1 X2", "//Edit Program" }));
    EXPECT_EQ (h.GetEntry (2)->command, 305);

    // A damaged count cannot make the load run on: at most 50 are read.
    store.setValue ("mdiHistoryCount", 2000000000);
    for (int i = 0; i < 60; ++i)
        store.setValue ("mdiHistory" + juce::String (i), "G0 X" + juce::String (i));
    h.Load (store, lookUp);
    EXPECT_EQ (h.GetCount(), MdiHistory::maxEntries);
}
