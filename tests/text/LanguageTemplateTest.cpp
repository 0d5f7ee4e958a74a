// The language file template: written from the key catalogue and the command
// table, read back key for key, and written safely.
#include "text/FakeCommandTable.h"
#include "text/LanguageFileParser.h"
#include "text/LanguageTestFixture.h"
#include "text/TextCatalogue.h"
#include "text/TextFileLines.h"

#include <vector>

namespace
{
using CorvantixTest::LanguageTest;

/** One group of a language file: the section it belongs to and its keys in order. */
struct Group
{
    juce::String section;
    juce::StringArray keys;

    bool operator== (const Group& other) const { return section == other.section && keys == other.keys; }
};

std::ostream& operator<< (std::ostream& out, const Group& g)
{
    return out << g.section << ": " << g.keys.joinIntoString (" | ");
}

/** Collects keys into groups: a group ends at an empty line or a section title. */
struct GroupCollector
{
    std::vector<Group> groups;
    Group current;

    void Key (const juce::String& key) { current.keys.add (key); }
    void End()
    {
        if (! current.keys.isEmpty())
            groups.push_back (current);
        current.keys.clear();
    }
    void Section (const juce::String& name)
    {
        End();
        current.section = name;
    }
};

/** The groups of the catalogue, with the menu entries the fake table gives. */
std::vector<Group> expectedGroups()
{
    GroupCollector c;
    const auto* lines = TextCatalogue::GetLines();
    for (int i = 0; i < TextCatalogue::GetLineCount(); ++i)
    {
        const auto& line = lines[i];
        switch (line.kind)
        {
            case TextCatalogue::LineKind::Section:  c.Section (line.text); break;
            case TextCatalogue::LineKind::Key:      c.Key (juce::String::fromUTF8 (line.text)); break;
            case TextCatalogue::LineKind::GroupEnd: c.End(); break;
            case TextCatalogue::LineKind::MenuCommands:
                // Each head opens a group; hidden, generator and user commands and
                // the Jog group after index 993 are left out.
                c.End();
                c.Key ("File");
                c.Key ("File/Open ...");
                c.End();
                c.Key ("View/Panel");
                c.Key ("View/Panel/Left");
                break;
        }
    }
    c.End();
    return c.groups;
}

/** The groups of a written language file, read with the loader's line rules. */
std::vector<Group> groupsOfFile (const juce::File& file)
{
    GroupCollector c;
    const auto lines = TextFileLines::Read (file, LanguageCls::maxLineBytes, LanguageCls::maxFileBytes);
    for (const auto& line : lines.GetLines())
    {
        const auto parsed = LanguageFileParser::ParseLine (line.text);
        if (parsed.kind == LanguageFileParser::Kind::Comment)
            c.Section (line.text.substring (1));
        else if (parsed.kind == LanguageFileParser::Kind::Empty)
            c.End();
        else if (parsed.kind == LanguageFileParser::Kind::Entry)
            c.Key (parsed.key);
    }
    c.End();
    return c.groups;
}

CorvantixTest::FakeCommandTable smallMenu()
{
    CorvantixTest::FakeCommandTable table;
    table.Add (1, "@@File", "File");
    table.Add (4, "File/Open ...", "Open ...");
    table.AddEmptySlot (5);
    table.Add (120, "File/Generators/Gen", "Gen");          // generators come from the profile
    table.Add (228, "/File/Language/Language 1", "English");// hidden from the menus
    table.Add (291, "@View/Panel", "Panel");
    table.Add (292, "View/Panel/Left", "Left");
    table.Add (837, "Machine/User/Cmd", "Cmd");             // user commands come from the profile
    table.Add (994, "@Jog/Jog Speed", "Jog Speed");          // after the menus
    return table;
}

TEST_F (LanguageTest, TemplateReadsBackEveryKeyInOrderAndGrouping)
{
    const auto commands = smallMenu();

    ASSERT_TRUE (language.WriteEnglishTable (&commands));
    const auto file = langFolder.getChildFile ("ENG.txt");
    ASSERT_TRUE (file.existsAsFile());

    const auto expected = expectedGroups();
    ASSERT_GT (expected.size(), 50u);
    const auto written = groupsOfFile (file);
    ASSERT_EQ (written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (written[i], expected[i]) << "group " << i;

    // Loaded, every key has its English text and nothing is reported.
    const auto loggedBefore = services.GetLines().size();
    ASSERT_TRUE (language.LoadLanguageFile ("ENG.txt"));
    EXPECT_EQ (language.GetName(), "English");
    EXPECT_EQ (services.GetLines().size(), loggedBefore);

    const auto table = language.GetTable();
    for (const auto& group : expected)
        for (const auto& key : group.keys)
            if (group.section != "Menu")
            {
                EXPECT_TRUE (table->HasTranslation (key)) << key;
                EXPECT_EQ (table->Translate (key), LanguageTable::DeriveEnglish (key)) << key;
            }
    EXPECT_EQ (language.Translate ("File/Open ..."), "Open ...");
    EXPECT_EQ (language.Translate ("Set/Input//Output:Spindle/CW//CCW"), "CW/CCW");
    EXPECT_EQ (language.Translate ("DlgShift/Center To Zero"), "Center To Zero");
}

TEST_F (LanguageTest, TemplateStartsWithTheNameLineAndKeepsTheLoadedTexts)
{
    WriteGerman();
    ASSERT_TRUE (language.LoadLanguageFile ("de.txt"));
    ASSERT_TRUE (language.WriteEnglishTable (nullptr));

    // The loaded language's file is rewritten with its texts and the English
    // form of every key it lacked.
    const auto text = langFolder.getChildFile ("de.txt").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("(name,Deutsch)\n\n;General\nOK=Gut\nCancel=Abbrechen\nApply=Apply\n")) << text.substring (0, 80);
    EXPECT_TRUE (text.contains ("\n;Menu\n\n;DlgEdit\n"));

    ASSERT_TRUE (language.LoadLanguageFile ("de.txt"));
    EXPECT_EQ (language.Translate ("Cancel"), "Abbrechen");
    EXPECT_EQ (language.Translate ("Wnd/Work"), juce::String::fromUTF8 ("Werkst\xc3\xbc" "ck"));
}

TEST_F (LanguageTest, TemplateReplacesTheOldFileWithoutLeavingOthers)
{
    WriteFile ("ENG.txt", "(name,English)\nOK=Old\n");

    ASSERT_TRUE (language.WriteEnglishTable (nullptr));
    EXPECT_TRUE (langFolder.getChildFile ("ENG.txt").loadFileAsString().contains ("\nOK=OK\n"));
    EXPECT_EQ (langFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (LanguageTest, TemplateThatCannotBeWrittenLeavesWhatIsThereAndIsReported)
{
    // A folder where the template belongs: nothing of it may be deleted.
    const auto inTheWay = langFolder.getChildFile ("ENG.txt");
    ASSERT_TRUE (inTheWay.createDirectory().wasOk());
    ASSERT_TRUE (inTheWay.getChildFile ("keep.txt").replaceWithText ("kept"));

    EXPECT_FALSE (language.WriteEnglishTable (nullptr));
    EXPECT_EQ (inTheWay.getChildFile ("keep.txt").loadFileAsString(), "kept");
    EXPECT_FALSE (services.LinesWith ({ "ENG.txt", "not written" }).isEmpty());
}

TEST_F (LanguageTest, TemplateCreatesAMissingLanguageFolder)
{
    const auto folder = temp.File ("Profile").getChildFile ("Lang");
    language.SetLanguageFolder (folder);

    ASSERT_TRUE (language.WriteEnglishTable (nullptr));
    EXPECT_TRUE (folder.getChildFile ("ENG.txt").existsAsFile());
}
}
