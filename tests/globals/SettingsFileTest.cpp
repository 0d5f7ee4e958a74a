/*
 * Exercises loading and saving the settings file through the global object: a missing, well-read,
 * unreadable, read-only or unwritable file, and a reload from another one. Loading brings the
 * file's keys into the store and fills the record from them; saving carries the record back into
 * the store and then, if allowed, writes the file. Store and file can therefore differ on purpose,
 * and several tests check both after one save. Files are compared byte for byte where they must
 * stay untouched, and parsed where their content matters.
 */
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

using CorvantixTest::SettingsFixture;

namespace
{
juce::String logText (const MyGlobalsCls& g)
{
    juce::String all;
    for (int i = 0; i < g.GetLogLineCount(); ++i)
    {
        g.GetLogLine (i, all);
        all << "\n";
    }
    return all;
}

// Raw bytes, so that a changed encoding or line end shows as well. A file that cannot be read
// gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}
}

TEST (SettingsFile, MissingFileIsCreatedAndFilledAtTheNextSave)
{
    SettingsFixture fx;
    // False means that no settings were read, not that the profile is unusable: the file has been
    // created, with an empty root element, and the record holds the defaults.
    EXPECT_FALSE (fx.globals->LoadSettingsFile());
    EXPECT_TRUE (fx.globals->settingsWritable.load());
    ASSERT_TRUE (fx.settingsFile().existsAsFile());
    EXPECT_TRUE (fx.settingsFile().loadFileAsString().contains ("<Settings/>"));
    EXPECT_EQ (fx.record->cnt, 1);

    ASSERT_TRUE (fx.globals->SaveSettingsFile());
    auto root = juce::XmlDocument::parse (fx.settingsFile());
    ASSERT_NE (root, nullptr);
    // The four keys beside the table's are the version, the two timestamps and the recent-file
    // count. With an empty recent list there are no entries to add.
    EXPECT_EQ (root->getNumChildElements(), SettingsKeys::tableKeyCount + 4);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "version");
}

TEST (SettingsFile, WellReadFileIsWrittenBackWithItsOwnKeyOrderAndUnknownKeys)
{
    SettingsFixture fx;
    fx.settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n"
        "  <futureKey>kept &amp; sound</futureKey>\n"
        "  <speedFeed>1234.5</speedFeed>\n"
        "  <fileRecent9>/no/such/file.nc</fileRecent9>\n"
        "</Settings>\n");

    ASSERT_TRUE (fx.globals->LoadSettingsFile());
    EXPECT_EQ (fx.record->speedFeed, 1234.5);

    ASSERT_TRUE (fx.globals->SaveSettingsFile());
    auto root = juce::XmlDocument::parse (fx.settingsFile());
    ASSERT_NE (root, nullptr);

    // The loaded file's keys first, in its order, then the writer's new keys.
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "futureKey");
    // The entity is decoded on loading and has to be encoded again on saving, or the file would no
    // longer parse.
    EXPECT_EQ (root->getChildElement (0)->getAllSubText(), "kept & sound");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "speedFeed");
    EXPECT_EQ (root->getChildElement (1)->getAllSubText(), "1234.5");
    EXPECT_EQ (root->getChildElement (2)->getAllSubText(), "/no/such/file.nc");
    EXPECT_EQ (root->getChildElement (3)->getTagName(), "version");
    // The two extra elements are futureKey and fileRecent9, which the writer does not produce
    // itself. speedFeed is one of the table's keys and keeps its place instead of being added a
    // second time.
    EXPECT_EQ (root->getNumChildElements(), SettingsKeys::tableKeyCount + 4 + 2);
}

TEST (SettingsFile, UnreadableFileIsKeptAsideAndNeverOverwrittenUntilTheOperatorSaves)
{
    // Built in one piece: appending "<a>" 50,000 times copies the growing text each time.
    const juce::String tooDeep = "<Settings><speedFeed>999</speedFeed><k>" + juce::String::repeatedString ("<a>", 50000);

    // One text is cut off inside a value, one has the wrong root tag, and one opens 50,000 nested
    // elements without closing them. Each carries a speedFeed of 999, so a partial read would show
    // in the record in place of the default 2100.
    const juce::String contents[] = {
        "<?xml version=\"1.0\"?>\n<Settings>\n  <speedFeed>999</speedFeed>\n  <motorStepsPerUnit0>800",
        "<Obj3D><speedFeed>999</speedFeed></Obj3D>",
        tooDeep,
    };

    for (const auto& content : contents)
    {
        SettingsFixture fx;
        fx.settingsFile().replaceWithText (content);
        // Read back from disk because replaceWithText may change line ends while writing.
        const auto original = bytesOf (fx.settingsFile());

        EXPECT_FALSE (fx.globals->LoadSettingsFile());
        EXPECT_TRUE (fx.globals->IsSettingsFileProtected());
        EXPECT_EQ (fx.record->speedFeed, 2100.0);  // running on defaults
        EXPECT_EQ (bytesOf (fx.settingsFile()), original);

        const auto kept = fx.settingsFile().getSiblingFile ("Settings.settings.unreadable");
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (bytesOf (kept), original);

        const auto log = logText (*fx.globals);
        EXPECT_TRUE (log.contains ("|!|b|iSettings Error:"));
        EXPECT_TRUE (log.contains (kept.getFullPathName()));

        // Saves of the running system (shut-down, panels) leave the file alone ...
        fx.record->speedFeed = 1500;
        // The save still reports success: the store takes the new 1500, and only the file is
        // passed over.
        EXPECT_TRUE (fx.globals->SaveSettingsFile());
        EXPECT_EQ (bytesOf (fx.settingsFile()), original);
        EXPECT_EQ (fx.stored ("speedFeed"), "1500");

        // ... until the operator saves the settings.
        ASSERT_TRUE (fx.globals->SaveSettingsFile (true));
        // Passing true lifts the protection for good, not just for this one save.
        EXPECT_FALSE (fx.globals->IsSettingsFileProtected());
        SettingsUtilsCls back;
        ASSERT_TRUE (back.LoadFromFile (fx.settingsFile()));
        EXPECT_EQ (back.getValue ("speedFeed"), "1500");
        EXPECT_EQ (bytesOf (kept), original);
    }
}

TEST (SettingsFile, SecondUnreadableFileGetsAFreshAsideName)
{
    SettingsFixture fx;
    const auto first = fx.settingsFile().getSiblingFile ("Settings.settings.unreadable");
    first.replaceWithText ("an older copy");
    fx.settingsFile().replaceWithText ("<broken");

    fx.globals->LoadSettingsFile();
    EXPECT_EQ (first.loadFileAsString(), "an older copy");

    // The pattern also matches the older copy, whose text differs. Exactly one match means the new
    // content was kept once, under a name of its own.
    int copies = 0;
    for (const auto& e : juce::RangedDirectoryIterator (fx.globals->GetProfileFolder(), false, "*unreadable*"))
        copies += e.getFile().loadFileAsString() == "<broken" ? 1 : 0;
    EXPECT_EQ (copies, 1);
}

TEST (SettingsFile, ReadOnlySettingsUpdateTheStoreButNotTheFile)
{
    SettingsFixture fx;
    fx.globals->LoadSettingsFile();
    const auto before = bytesOf (fx.settingsFile());

    fx.record->readOnly = 1;
    fx.record->speedFeed = 777;
    EXPECT_TRUE (fx.globals->SaveSettingsFile());
    EXPECT_EQ (bytesOf (fx.settingsFile()), before);
    EXPECT_EQ (fx.stored ("speedFeed"), "777");

    const auto elsewhere = fx.root.getChildFile ("export/Other.settings");
    // The read-only setting guards the profile's own file; an export to a chosen place is still
    // written, with the current values.
    ASSERT_TRUE (fx.globals->SaveSettingsTo (elsewhere));
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("<speedFeed>777</speedFeed>"));
}

TEST (SettingsFile, UnwritableProfileIsReported)
{
    SettingsFixture fx;
    // A plain file where a folder is needed makes every attempt to create the profile fail, even
    // for root, whom permission bits would not stop.
    const auto blocker = fx.root.getChildFile ("blocker");
    blocker.replaceWithText ("a file where the profiles folder should be");
    fx.globals->profilesFolder = blocker.getFullPathName() + "/";

    EXPECT_FALSE (fx.globals->LoadSettingsFile());
    EXPECT_FALSE (fx.globals->settingsWritable.load());
    EXPECT_FALSE (fx.globals->SaveSettingsFile());
    EXPECT_EQ (fx.record->cnt, 1);  // the settings still work from memory
}

TEST (SettingsFile, ReloadKeepsKeysTheOtherFileLacks)
{
    SettingsFixture fx;
    // The reload merges instead of replacing: 1000 gives way to the file's 2000, while 5000 stays
    // because the other file has no such key. The failed reload before it must not clear the store
    // either.
    fx.globals->settingsStore.setValue ("speedFeed", "1000");
    fx.globals->settingsStore.setValue ("speedSpindle", "5000");

    const auto other = fx.root.getChildFile ("Other.settings");
    other.replaceWithText ("<Settings><speedFeed>2000</speedFeed></Settings>");

    EXPECT_FALSE (fx.globals->ReloadSettingsFrom (fx.root.getChildFile ("missing.settings")));
    ASSERT_TRUE (fx.globals->ReloadSettingsFrom (other));
    EXPECT_EQ (fx.record->speedFeed, 2000.0);
    EXPECT_EQ (fx.record->speedSpindle, 5000.0);
}
