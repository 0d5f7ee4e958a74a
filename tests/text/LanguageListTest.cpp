// The languages offered: the list from the language folder, the start-up step,
// the File/Language menu's numbering and where the folder is.
#include "text/LanguageTestFixture.h"

#include <set>
#include <utility>

namespace
{
using CorvantixTest::LanguageTest;
using Entries = std::multiset<std::pair<juce::String, juce::String>>;

// Checks how LanguageCls lists the language files of a folder, loads one at start-up, switches
// between them and maps list entries to menu commands. Entry 0 of a loaded list is expected to be
// English, so the list test checks it by itself and gathers the rest here. The multiset makes the
// comparison independent of the list's order and still counts two files that carry the same
// language name.
Entries entriesAfterTheFirst (const LanguageCls& language)
{
    Entries entries;
    for (int i = 1; i < language.GetLanguageCount(); ++i)
    {
        const auto e = language.GetLanguage (i);
        entries.emplace (e->name, e->fileName);
    }
    return entries;
}

TEST_F (LanguageTest, ListHoldsTheFilesWithANameLineBeforeTheirEntries)
{
    // A comment, an empty line and another bracketed line may precede the name line, and the
    // blanks around the name are dropped.
    WriteFile ("de.txt", "; Deutsch\n\n(font,Sans)\n(name, Deutsch )\nOK=Gut\n");
    WriteFile ("de2.txt", "(name,Deutsch)\n");
    // The literal is split because the "a" of "ais" would otherwise be read as a further hex digit
    // of the escape. The row also shows that NAME may be in capitals and that a doubled closing
    // bracket stays out of the name.
    WriteFile ("fr.txt", "(NAME,Fran\xc3\xa7" "ais))\n");
    WriteFile ("en.txt", "(name,English)\nOK=Okay\n");
    WriteFile ("late.txt", "OK=Gut\n(name,Late)\n");
    WriteFile ("noname.txt", "; nothing here\n");
    WriteFile ("emptyname.txt", "(name,)\n");
    // A lone e7 byte followed by a letter is not valid UTF-8, so the file is rejected despite its
    // name line.
    WriteFile ("latin1.txt", "(name,Fran\xe7" "ais)\n");
    WriteFile ("readme.md", "(name,Readme)\n");

    language.LoadLanguageList();

    // A file named English supplies the built-in entry's file.
    ASSERT_GE (language.GetLanguageCount(), 1);
    EXPECT_EQ (language.GetLanguage (0)->name, "English");
    EXPECT_EQ (language.GetLanguage (0)->fileName, "en.txt");

    const Entries expected { { "Deutsch", "de.txt" }, { "Deutsch", "de2.txt" },
                             { juce::String::fromUTF8 ("Fran\xc3\xa7" "ais"), "fr.txt" } };
    EXPECT_EQ (entriesAfterTheFirst (language), expected);
    EXPECT_FALSE (language.GetLanguage (language.GetLanguageCount()).has_value());
    EXPECT_FALSE (language.GetLanguage (-1).has_value());

    for (const char* notListed : { "late.txt", "noname.txt", "emptyname.txt", "latin1.txt" })
        EXPECT_FALSE (services.LinesWith ({ notListed, "not listed" }).isEmpty()) << notListed;

    // Clearing removes the English entry too, so the list is empty until it is loaded again.
    language.ClearLanguageList();
    EXPECT_EQ (language.GetLanguageCount(), 0);
}

TEST_F (LanguageTest, ListWithoutAFolderOffersEnglishAlone)
{
    language.SetLanguageFolder (temp.File ("none"));
    language.LoadLanguageList();

    ASSERT_EQ (language.GetLanguageCount(), 1);
    EXPECT_EQ (language.GetLanguage (0)->name, "English");
    EXPECT_TRUE (language.GetLanguage (0)->fileName.isEmpty());
}

TEST_F (LanguageTest, StartUpLoadsTheSettingsLanguageAndTheMenuSwitchesIt)
{
    WriteGerman();
    WriteFile ("fr.txt", "(name,Fran\xc3\xa7" "ais)\nCancel=Annuler\n");

    language.LoadStartupLanguage ("de.txt");
    // English, de.txt and fr.txt.
    EXPECT_EQ (language.GetLanguageCount(), 3);
    EXPECT_EQ (language.Translate ("Cancel"), "Abbrechen");

    // Searched by file name so that the test does not depend on the list's order. Requiring more
    // than 0 rules out both a missing entry, -1, and the English one.
    int french = -1;
    for (int i = 0; i < language.GetLanguageCount(); ++i)
        if (language.GetLanguage (i)->fileName == "fr.txt")
            french = i;
    ASSERT_GT (french, 0);

    // The marker text shows whether SelectLanguage wrote to its output argument.
    juce::String setting = "unchanged";
    ASSERT_TRUE (language.SelectLanguage (french, setting));
    EXPECT_EQ (setting, "fr.txt");
    EXPECT_EQ (language.Translate ("Cancel"), "Annuler");

    // The built-in English has no file here, so the setting becomes empty and the key's own text
    // is shown again.
    ASSERT_TRUE (language.SelectLanguage (0, setting));
    EXPECT_TRUE (setting.isEmpty());
    EXPECT_EQ (language.Translate ("Cancel"), "Cancel");

    // German is loaded again so that the failed selection, one past the last entry, can be seen to
    // change neither the setting nor the language.
    language.LoadLanguageFile ("de.txt");
    setting = "unchanged";
    EXPECT_FALSE (language.SelectLanguage (language.GetLanguageCount(), setting));
    EXPECT_EQ (setting, "unchanged");
    EXPECT_EQ (language.Translate ("Cancel"), "Abbrechen");
}

TEST_F (LanguageTest, StartUpWithAVanishedLanguageShowsEnglish)
{
    language.LoadStartupLanguage ("gone.txt");
    // The list is still built, with English as its one entry.
    EXPECT_EQ (language.GetLanguageCount(), 1);
    EXPECT_EQ (language.Translate ("Cancel"), "Cancel");
}

TEST (LanguageMenu, EntryNIsCommand228PlusN)
{
    // There are 32 commands, 228 to 228 + 31 = 259. An index outside 0 to 31 gives 0, and the
    // reverse lookup gives -1 for a command outside the range.
    EXPECT_EQ (LanguageCls::GetLanguageCommandId (0), 228);
    EXPECT_EQ (LanguageCls::GetLanguageCommandId (31), 259);
    EXPECT_EQ (LanguageCls::GetLanguageCommandId (32), 0);
    EXPECT_EQ (LanguageCls::GetLanguageCommandId (-1), 0);

    EXPECT_EQ (LanguageCls::GetLanguageIndexOfCommand (228), 0);
    EXPECT_EQ (LanguageCls::GetLanguageIndexOfCommand (259), 31);
    EXPECT_EQ (LanguageCls::GetLanguageIndexOfCommand (227), -1);
    EXPECT_EQ (LanguageCls::GetLanguageIndexOfCommand (260), -1);

    // The names count from 1, so index 31 is "Language 32".
    EXPECT_EQ (LanguageCls::GetLanguageCommandName (0), "/File/Language/Language 1");
    EXPECT_EQ (LanguageCls::GetLanguageCommandName (31), "/File/Language/Language 32");
}

TEST (LanguageFolder, IsTheProfilesLangFolderUntilOneIsSet)
{
    CorvantixTest::TempFolder temp;
    CorvantixTest::RecordingAppServices services;
    LanguageCls language;

    // The folder is changed on the same language object below, so the default must be worked out
    // at each call and not remembered.
    services.profileFolder = temp.File ("Profile");
    EXPECT_EQ (language.GetLanguageFolder(), temp.File ("Profile").getChildFile ("Lang"));

    // Without a profile there is no folder (and not the root's "Lang").
    services.profileFolder = juce::File();
    EXPECT_EQ (language.GetLanguageFolder(), juce::File());
    EXPECT_FALSE (language.LoadLanguageFile ("de.txt"));
    EXPECT_FALSE (language.WriteEnglishTable (nullptr));
    // One line from the failed load and one from the failed write.
    EXPECT_EQ (services.LinesWith ({ "no profile folder" }).size(), 2);

    // A folder set explicitly applies even though the profile folder is still empty.
    language.SetLanguageFolder (temp.File ("Elsewhere"));
    EXPECT_EQ (language.GetLanguageFolder(), temp.File ("Elsewhere"));
}
}
