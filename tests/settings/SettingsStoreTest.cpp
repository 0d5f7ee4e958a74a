/*
 * Exercises the settings store against real files: keys are set or loaded, saved as an XML
 * document and read back by a second store. Loading merges into the keys already held, but a
 * refused document changes none of them. A save cut short must leave the old file byte for byte.
 * Documents that nest too deeply, use entities beyond the predefined ones or would keep the parser
 * looping are refused. Tests that touch the disk work in a TempFolder of their own.
 */
#include "settings/SettingsDocumentCheck.h"
#include "settings/SettingsUtilsCls.h"

#include "support/FileSizeLimitedRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include "support/TestPaths.h"

namespace
{
// TemporaryFile only picks an unused name, which is used here for a folder. The member order
// matters: folder is initialised from temp, so temp must be declared first. The destructor removes
// the whole tree before temp itself is destroyed.
struct TempFolder
{
    juce::TemporaryFile temp { "store-test" };
    juce::File folder = temp.getFile();
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

// The keys come in insertion order, so comparing this list with an array also checks the order.
juce::StringArray keysOf (SettingsUtilsCls& s)
{
    return s.getAllProperties().getAllKeys();
}

juce::String repeated (const char* text, int times)
{
    juce::String all;
    // The cast makes a negative count a huge size, so times must not be negative.
    all.preallocateBytes ((size_t) times * std::strlen (text));
    for (int i = 0; i < times; ++i)
        all << text;
    return all;
}

/** A key whose value holds elements nested that deep (the root is one more). */
juce::String nestedDocument (int depth)
{
    // Settings and k are the first two levels, so depth must be at least 2. A depth of 4 adds two
    // a elements, giving four levels with the root counted.
    return "<Settings><k>" + repeated ("<a>", depth - 2) + "v" + repeated ("</a>", depth - 2) + "</k></Settings>";
}

// A file that cannot be read gives an empty block, which then differs from any saved document it
// is compared with.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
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
    // zeta stays first although it was set again last, because the file follows the insertion
    // order.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n  <zeta>2</zeta>\r\n"));
    EXPECT_TRUE (text.contains ("  <empty></empty>\r\n"));
    EXPECT_TRUE (text.contains ("&lt;"));
    EXPECT_TRUE (text.endsWith ("</Settings>\r\n"));

    SettingsUtilsCls back;
    ASSERT_TRUE (back.LoadFromFile (file));
    EXPECT_EQ (keysOf (back), juce::StringArray ({ "zeta", "alpha", "empty", "umlaut", "lines" }));
    // The fallback tells a lost key from one with an empty value: without it, a missing "empty"
    // would compare equal.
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
    // a keeps the place of its first appearance although its second value wins. The text of nested
    // elements is joined into the key's value: t, w and o give two.
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "kept", "a", "b", "c" }));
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
    // The broken document holds a complete a element before it ends, so a load that stored keys
    // while parsing would show up in the key list below.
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
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "kept" }));

    // Another store may use another root, and then reads only its own files.
    SettingsUtilsCls obj ("Obj3D");
    // Reads the file that the loop above wrote for the case of that name.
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
    // b was there before and keeps its place, with the new value 2. a enters with 1 and is then
    // replaced by 4 without moving.
    store.SetValues ({ { "a", "1" }, { "b", "2" }, { "c", "3" }, { "a", "4" } });

    EXPECT_EQ (keysOf (store), juce::StringArray ({ "b", "a", "c" }));
    EXPECT_EQ (store.getValue ("a"), "4");
    EXPECT_EQ (store.getValue ("b"), "2");
}

TEST (SettingsStore, ASaveCutShortFailsAndKeepsTheOldFile)
{
    TempFolder t;
    const auto file = t.folder.getChildFile ("Settings.settings");

    // A full profile's settings: larger than the framework's 32 KiB of
    // buffered writes, where a short last write used to pass for success.
    SettingsUtilsCls store;
    ASSERT_TRUE (store.LoadFromFile (juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("globals/Settings.settings")));
    ASSERT_TRUE (store.SaveToFile (file));
    const auto good = bytesOf (file);
    // The case with a limit of 40000 cuts the save short only if the document is longer than that.
    ASSERT_GT (good.getSize(), 40000u);

    store.setValue ("speedFeed", "1234");  // what the save brings, so a kept file shows
    // Measured after the change above, in UTF-8 bytes as written, so that size - 1 and size lie
    // exactly on either side of success.
    const auto size = (std::uint64_t) store.CreateDocumentText().getNumBytesAsUTF8();

    struct Case { const char* what; std::uint64_t limit; bool saved; };
    const Case cases[] = {
        { "nothing fits", 0, false },
        { "one write buffer", 16384, false },
        { "two write buffers", 32768, false },
        { "most of the file", 40000, false },
        { "one byte short", size - 1, false },
        { "exactly the file", size, true },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the old file, so that bytes left by an earlier case cannot decide
        // the comparison.
        ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));

        // The result of the save comes back as the exit code, where 1 means saved, not failed.
        const auto run = CorvantixTest::RunWithFileSizeLimit (c.limit, [&] { return store.SaveToFile (file) ? 1 : 0; });
        ASSERT_TRUE (run.finished) << c.what;
        EXPECT_EQ (run.exitCode, c.saved ? 1 : 0) << c.what;

        if (c.saved)
        {
            SettingsUtilsCls back;
            ASSERT_TRUE (back.LoadFromFile (file)) << c.what;
            EXPECT_EQ (back.getValue ("speedFeed"), "1234") << c.what;
        }
        else
        {
            EXPECT_EQ (bytesOf (file), good) << c.what;
        }

        // No temporary file left beside it either way.
        EXPECT_EQ (t.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.what;
    }
}

TEST (SettingsStore, DocumentsThatWouldOverflowTheParserAreRefused)
{
    TempFolder t;
    constexpr int deep = 50000;
    // Taken from the check itself, so the cases at the limit and one beyond it follow when the
    // constant changes.
    const int limit = SettingsDocumentCheck::maxElementDepth;

    struct Case { const char* what; juce::String text; };
    // The quoted > and /> must not be taken for the end of a tag, and the empty e elements must
    // not change the depth. Entities are refused even when harmless, as with &nbsp;, unless they
    // are predefined or numeric.
    const Case refused[] = {
        { "elements nested 50,000 deep", nestedDocument (deep) },
        { "one level beyond the limit", nestedDocument (limit + 1) },
        { "deep and never closed", "<Settings><k>" + repeated ("<a>", deep) },
        { "deep behind attributes and empty elements",
          "<Settings><k>" + repeated ("<a x='>' y=\"/>\"><e/>", deep) + "</k></Settings>" },
        { "deep after a tag the parser gives up on", "<Settings><k x=1>" + repeated ("<a>", deep) },
        { "an entity that names itself",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE Settings [<!ENTITY a \"x&a;\">]>\n<Settings><k>&a;</k></Settings>" },
        { "an entity holding deep elements",
          "<!DOCTYPE Settings [<!ENTITY e '" + nestedDocument (deep) + "'>]><Settings><k>&e;</k></Settings>" },
        { "an undeclared entity read as markup", "<Settings><k>&" + repeated ("<a>", deep) + ";</k></Settings>" },
        { "an undeclared entity", "<Settings><k>&nbsp;</k></Settings>" },
        { "a bare ampersand", "<Settings><k>Tom & Jerry;</k></Settings>" },
        { "a broken character reference", "<Settings><k>&#x;</k></Settings>" },
        // The parser would go round for ever: text after an instruction in an element.
        { "text after an instruction", "<Settings>a<?x?>b</Settings>" },
        { "text after an instruction and a comment", "<Settings><k><?x?> <!-- c --><?y?> v</k></Settings>" },
        { "text after an instruction, never closed", "<Settings>\nS<?x?>Sts>\n" },
    };

    SettingsUtilsCls store;
    store.setValue ("kept", "k");
    for (const auto& c : refused)
    {
        const auto file = t.folder.getChildFile ("refused.settings");
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_FALSE (store.LoadFromFile (file)) << c.what;
    }
    EXPECT_EQ (keysOf (store), juce::StringArray ({ "kept" }));

    // What only looks deep, and the deepest nesting allowed, still load.
    struct Accepted { const char* what; juce::String text; juce::String value; };
    // Comments and instructions add nothing to the value, while a CDATA section adds its markup as
    // plain text, hence the v followed by 50,000 times <a>. In the case of <!--> the comment runs
    // on to the later -->, so the elements between do not count as nesting.
    const Accepted accepted[] = {
        { "nesting at the limit", nestedDocument (limit), "v" },
        { "markup in comments, sections, instructions and attributes",
          "<?xml version=\"1.0\"?><Settings><k a=\"" + repeated ("&lt;a>", deep) + "\">v<!--" + repeated ("<a>", deep)
              + "--><![CDATA[" + repeated ("<a>", deep) + "]]><?pi " + repeated ("<a>", deep) + "?></k></Settings>",
          "v" + repeated ("<a>", deep) },
        { "many empty and closed elements", "<Settings><k>" + repeated ("<a/><b></b>", deep) + "v</k></Settings>", "v" },
        { "predefined and numeric references in any case",
          "<Settings><k>&amp;&LT;&Gt;&quot;&apos;&#65;&#x42;&#X43;</k></Settings>", "&<>\"'ABC" },
        { "anything after the root's end", "<Settings><k>v</k></Settings>" + repeated ("<a>", deep) + "&", "v" },
        { "anything after an empty root", "<Settings/>" + repeated ("<a>", deep) + "&", "<missing>" },
        { "a comment that begins <!-->", "<Settings><k>v<!-->" + repeated ("<a>", deep) + "--></k></Settings>", "v" },
        { "an instruction before markup", "<Settings>\n<?x?>\n<k>v<?y?> <!-- c --></k></Settings>", "v" },
    };

    for (const auto& c : accepted)
    {
        const auto file = t.folder.getChildFile ("accepted.settings");
        ASSERT_TRUE (file.replaceWithText (c.text));
        // A fresh store for each case: a k left by an earlier document would hide that the empty
        // root brings none.
        SettingsUtilsCls back;
        ASSERT_TRUE (back.LoadFromFile (file)) << c.what;
        EXPECT_EQ (back.getValue ("k", "<missing>"), c.value) << c.what;
    }
}
