/*
 * Checks that a settings store survives a round trip through its XML file, and that a refused load
 * or save answers false without damaging what was there. The tests that touch the disk work inside
 * a TempFolder, which is removed with its contents when the test ends. Key order is compared
 * through keysOf, since the store keeps keys in the order they were first set.
 */
#include "globals/SettingsUtilsCls.h"

#include <gtest/gtest.h>

namespace
{
struct TempFolder
{
    // temp must stay declared before folder, which is initialised from it. It only supplies a
    // unique path; the constructor makes that path a directory, and the destructor body empties it
    // before temp's own clean-up runs.
    juce::TemporaryFile temp { "store-test" };
    juce::File folder = temp.getFile();
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

juce::StringArray keysOf (SettingsUtilsCls& s)
{
    return s.getAllProperties().getAllKeys();
}
}

TEST (SettingsStore, SavesTheDocumentLayoutAndReadsItBack)
{
    TempFolder t;
    const auto file = t.folder.getChildFile ("sub/Settings.settings");

    SettingsUtilsCls store;
    store.setValue ("zeta", "1");
    store.setValue ("alpha", "a < b & c > \"d\"");
    store.setValue ("empty", "");
    store.setValue ("umlaut", juce::String::fromUTF8 ("Fr\xc3\xa4se \xe2\x82\xac"));
    store.setValue ("lines", "./Scripts\n../../Samples/Sub\n");
    store.setValue ("zeta", "2");  // replaced in place

    ASSERT_TRUE (store.SaveToFile (file));  // the parent folder is created

    const auto text = file.loadFileAsString();
    // zeta leads because it was set first, and holds 2 because the second setValue changed the
    // value without moving the key.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n  <zeta>2</zeta>\r\n"));
    // An empty value is written as an open and close pair, not as a self-closing tag.
    EXPECT_TRUE (text.contains ("  <empty></empty>\r\n"));
    EXPECT_TRUE (text.contains ("&lt;"));
    EXPECT_TRUE (text.endsWith ("</Settings>\r\n"));

    SettingsUtilsCls back;
    ASSERT_TRUE (back.LoadFromFile (file));
    EXPECT_EQ (keysOf (back), juce::StringArray ({ "zeta", "alpha", "empty", "umlaut", "lines" }));
    // The fallback text tells a lost key from an empty one: "empty" must come back as "", not as
    // "<missing>".
    for (auto& key : keysOf (store))
        EXPECT_EQ (back.getValue (key, "<missing>"), store.getValue (key)) << key;
}

TEST (SettingsStore, LoadAcceptsAnyWellFormedDocumentWithTheRightRoot)
{
    TempFolder t;
    const auto file = t.folder.getChildFile ("a.settings");

    // Root name in another case, attributes, nested text, a key given twice,
    // deeper elements that are not keys.
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<settings>\n <a x=\"1\">one</a>\n"
                          " <b>t<i>w</i>o</b>\n <a>later</a>\n <c><d>deep</d></c>\n</settings>\n");

    SettingsUtilsCls store;
    store.setValue ("kept", "k");
    ASSERT_TRUE (store.LoadFromFile (file));
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "kept", "a", "b", "c" }));
    // The second <a> replaces "one", yet the key keeps its first position, ahead of b.
    EXPECT_EQ (store.getValue ("a"), "later");
    EXPECT_EQ (store.getValue ("b"), "two");
    EXPECT_EQ (store.getValue ("c"), "deep");
    EXPECT_EQ (store.getValue ("kept"), "k");  // keys absent from the file keep their values
    EXPECT_FALSE (store.containsKey ("d"));
}

TEST (SettingsStore, RefusedDocumentsLeaveTheStoreUnchanged)
{
    TempFolder t;
    SettingsUtilsCls store;
    store.setValue ("kept", "k");

    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        { "other-root", "<Obj3D><a>1</a></Obj3D>" },
        { "broken", "<Settings><a>1</a>" },
        { "empty", "" },
        { "not-xml", "kept=1\n" },
    };

    for (const auto& c : cases)
    {
        const auto file = t.folder.getChildFile (c.name);
        file.replaceWithText (c.text);
        EXPECT_FALSE (store.LoadFromFile (file)) << c.name;
    }

    EXPECT_FALSE (store.LoadFromFile (t.folder.getChildFile ("missing")));
    EXPECT_FALSE (store.LoadFromFile (t.folder));
    // The "broken" text holds a complete <a> before its missing end tag, so a load that stored
    // keys while still parsing would show up here as an extra "a".
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "kept" }));

    // Another store may use another root, and then reads only its own files.
    SettingsUtilsCls obj ("Obj3D");
    EXPECT_TRUE (obj.LoadFromFile (t.folder.getChildFile ("other-root")));
    EXPECT_EQ (obj.getValue ("a"), "1");
}

TEST (SettingsStore, SaveRefusesPathsItCannotWrite)
{
    TempFolder t;
    SettingsUtilsCls store;
    store.setValue ("a", "1");

    const auto plainFile = t.folder.getChildFile ("plain");
    plainFile.replaceWithText ("x");

    EXPECT_FALSE (store.SaveToFile (juce::File()));
    EXPECT_FALSE (store.SaveToFile (t.folder));
    EXPECT_FALSE (store.SaveToFile (plainFile.getChildFile ("Settings.settings")));  // parent is a file
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}

TEST (SettingsStore, SetValuesKeepsFirstInsertionOrder)
{
    SettingsUtilsCls store;
    store.setValue ("b", "old");
    store.SetValues ({ { "a", "1" }, { "b", "2" }, { "c", "3" }, { "a", "4" } });

    // b already exists, so it stays first and takes "2"; a and c are appended, and the second a
    // turns "1" into "4" in place.
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "b", "a", "c" }));
    EXPECT_EQ (store.getValue ("a"), "4");
    EXPECT_EQ (store.getValue ("b"), "2");
}
