// Translation through a language file: the English fallback, the line rules
// of a hand-written file, and the files that must not take effect.
#include "text/LanguageTestFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using CorvantixTest::LanguageTest;

// The expected texts follow from the key alone: a doubled slash stands for a literal one, and what
// follows the last single slash is shown. "Set/Input//Output:Spindle/CW//CCW" is cut after
// "Spindle/", and the remaining "CW//CCW" reads "CW/CCW".
TEST_F (LanguageTest, WithoutALanguageEveryKeyShowsItsEnglishText)
{
    // A key that ends in a single slash has nothing after it, so its text is empty rather than the
    // whole key.
    const struct { const char* key; const char* english; } cases[] =
    {
        { "", "" },
        { "OK", "OK" },
        { "Unknown error!", "Unknown error!" },
        { "Wnd/IO/Input", "Input" },
        { "Set/User Interface:Menu", "User Interface:Menu" },
        { "Set/Input//Output", "Input/Output" },
        { "Set/Input//Output:Spindle/CW//CCW", "CW/CCW" },
        { "Set/Input//Output:Spindle/Output Pin - On//Off", "Output Pin - On/Off" },
        // "__" is the placeholder of the derivation, so it shows as "/".
        { "Odd__Key", "Odd/Key" },
        { "Wnd/Trailing/", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (language.Translate (c.key), c.english) << c.key;
}

TEST_F (LanguageTest, HandWrittenFileGivesItsTexts)
{
    // Mixed line ends on purpose: LF, CR LF and CR.
    WriteFile ("de.txt",
               "(name,Deutsch)\r\n"
               "(font,DejaVu Sans)\n"
               "; a comment=with an equals sign\r"
               "(future,header)\n"
               "OK=Gut\n"
               "  Cancel=Abbrechen  \n"
               "Wnd/Work=Werkst\xc3\xbc" "ck\n"
               "@@File=Datei\n"
               "@Machine/Jog=Tippen\n"
               "Say \"a=b\"=Sag \"a=b\"\n"
               "Quoted=\"x=y\"\n"
               "Split=one=two\n"
               "Padded =  spaced\n"
               "Untranslated=\n");

    // The handler is set before the load, since the load is what passes on the font line. The
    // start value tells a handler that was not called from one that was given an empty name.
    juce::String typeface = "unchanged";
    language.SetTypefaceHandler ([&typeface] (const juce::String& name) { typeface = name; });

    ASSERT_TRUE (language.LoadLanguageFile ("de.txt"));
    EXPECT_EQ (language.GetName(), "Deutsch");
    EXPECT_EQ (language.GetFileName(), "de.txt");
    EXPECT_EQ (typeface, "DejaVu Sans");

    const struct { const char* key; const char* text; } cases[] =
    {
        { "OK", "Gut" },
        { "Cancel", "Abbrechen" },
        { "Wnd/Work", "Werkst\xc3\xbc" "ck" },
        // Leading "@" characters of a key are not part of it.
        { "File", "Datei" },
        { "Machine/Jog", "Tippen" },
        // Double quotes protect "=" and stay in key and value.
        { "Say \"a=b\"", "Sag \"a=b\"" },
        { "Quoted", "\"x=y\"" },
        // Three parts: ignored.
        { "Split", "Split" },
        // Blanks around "=" belong to key and value.
        { "Padded ", "  spaced" },
        { "Padded", "Padded" },
        // An empty value is no translation.
        { "Untranslated", "Untranslated" },
        // Keys the file lacks fall back by the last path component.
        { "Wnd/IO/Input", "Input" },
        { "Set/Input//Output:Spindle/CW//CCW", "CW/CCW" },
    };
    // The expected texts hold UTF-8 bytes, such as C3 BC for the u umlaut, so they need fromUTF8;
    // a plain char pointer is taken as ASCII by juce::String.
    for (const auto& c : cases)
        EXPECT_EQ (language.Translate (c.key), juce::String::fromUTF8 (c.text)) << c.key;

    EXPECT_EQ (services.LinesWith ({ "de.txt", "line 12" }).size(), 1);
}

TEST_F (LanguageTest, RightToLeftReversesTheValuesAfterItsLineAndTheDerivedTexts)
{
    // This lookup has to come before the load. It gives a derived text the chance to be
    // remembered, so that the last check can tell whether such a text outlives the change of
    // language.
    EXPECT_EQ (language.Translate ("Wnd/Hello"), "Hello");

    // The position of the dir line matters: "Before" stands above it and keeps its order. "After"
    // ends in a two-byte character, C3 A9, which must stay whole when the value is turned round;
    // reversing bytes would give A9 C3.
    WriteFile ("he.txt", "(name,Test)\nBefore=abc\n(dir,RTL)\nAfter=ab\xc3\xa9\n");
    ASSERT_TRUE (language.LoadLanguageFile ("he.txt"));

    EXPECT_TRUE (language.IsRightToLeft());
    EXPECT_EQ (language.Translate ("Before"), "abc");
    EXPECT_EQ (language.Translate ("After"), juce::String::fromUTF8 ("\xc3\xa9" "ba"));
    // The English text derived before the load is not kept.
    EXPECT_EQ (language.Translate ("Wnd/Hello"), "olleH");
}

// A false result does not mean that nothing was taken over: a file with headers alone still sets
// the name. A true result does not promise a translation either, because an entry line counts even
// when it is ignored.
TEST_F (LanguageTest, ResultTellsWhetherTheFileHadEntryLines)
{
    WriteFile ("headers.txt", "(name,Headers)\n; only comments\n\n");
    WriteFile ("broken.txt", "(name,Broken)\na=b=c\n");

    EXPECT_FALSE (language.LoadLanguageFile ("headers.txt"));
    EXPECT_EQ (language.GetName(), "Headers");
    EXPECT_TRUE (language.LoadLanguageFile ("broken.txt"));
    // The empty name is the built-in English.
    EXPECT_FALSE (language.LoadLanguageFile (""));
    EXPECT_TRUE (language.GetFileName().isEmpty());
}

TEST_F (LanguageTest, LoaderMatchesTheNameLineWithExactCase)
{
    // The literal is split after \xa7 because the "a" that follows is a hex digit and would be
    // read as part of the escape.
    WriteFile ("fr.txt", "(NAME,Fran\xc3\xa7" "ais)\nOK=Bien\n");
    ASSERT_TRUE (language.LoadLanguageFile ("fr.txt"));
    // The unmatched name line does not stop the load; the name stays empty and the entries below
    // it still count.
    EXPECT_TRUE (language.GetName().isEmpty());
    EXPECT_EQ (language.Translate ("OK"), "Bien");
}

TEST_F (LanguageTest, NamesOutsideTheLanguageFolderAreRefusedAndTheLanguageStays)
{
    WriteGerman();
    // A file the refused names could reach.
    temp.File ("outside.txt").replaceWithText ("(name,Outside)\nCancel=Outside\n");
    // This folder lies beside the language folder, so "../sub/de.txt" names a file that exists.
    // The refusal therefore cannot be explained by a missing file.
    ASSERT_TRUE (temp.File ("sub").createDirectory().wasOk());
    temp.File ("sub").getChildFile ("de.txt").replaceWithText ("(name,Sub)\nCancel=Sub\n");
    ASSERT_TRUE (language.LoadLanguageFile ("de.txt"));

    // Backslashes are refused as well as slashes, and so is "de..txt", which has two dots in a row
    // but no separator.
    juce::StringArray refused { "../outside.txt", "..", "sub/../de.txt", "../sub/de.txt", "..\\outside.txt",
                                "sub\\de.txt", "/etc/hostname", "de..txt" };
    refused.add (temp.File ("outside.txt").getFullPathName());

    for (const auto& name : refused)
    {
        EXPECT_FALSE (language.LoadLanguageFile (name)) << name;
        // The outside files define "Cancel" too, so a name that got through would show here as
        // "Outside" or "Sub". The German file is loaded once, before the loop, and has to survive
        // all the refusals in turn.
        EXPECT_EQ (language.Translate ("Cancel"), "Abbrechen") << name;
        EXPECT_EQ (language.GetFileName(), "de.txt") << name;
        EXPECT_FALSE (services.LinesWith ({ "refused", name.toRawUTF8() }).isEmpty()) << name;
    }
}

TEST_F (LanguageTest, UnusableFilesLeaveTheEnglishTextsAndAreLogged)
{
    // The length is given because the text contains zero bytes; without it the string would end
    // after three. It is 2 bytes of mark plus 9 characters of 2 bytes, 20 in all.
    const std::string utf16 ("\xff\xfe(\0n\0a\0m\0e\0,\0X\0)\0\n\0", 20);
    // Without its mark the UTF-16 text has no byte above 0x7F, so it is the zero bytes that set it
    // apart from UTF-8. In the Latin-1 case E9 would open a three-byte sequence, but "c" cannot
    // continue one. The big file exceeds the limit by its 11-byte name line.
    const struct { const char* file; std::string bytes; const char* logged; } cases[] =
    {
        { "gone.txt", {}, "does not exist" },
        { "utf16.txt", utf16, "UTF-16" },
        { "utf16nobom.txt", utf16.substr (2), "not UTF-8" },
        { "latin1.txt", "(name,X)\nCancel=Abbr\xe9" "chen\n", "line 2" },
        { "overlong.txt", "(name,X)\nOK=\xc0\xaf\n", "not UTF-8" },
        { "surrogate.txt", "(name,X)\nOK=\xed\xa0\x80\n", "not UTF-8" },
        { "big.txt", "(name,Big)\n" + std::string ((size_t) LanguageCls::maxFileBytes, ';'), "too large" },
    };

    WriteGerman();
    for (const auto& c : cases)
    {
        // An entry without bytes is not written, which is how "gone.txt" comes to be missing.
        if (! c.bytes.empty())
            WriteFile (c.file, c.bytes);
        // German is loaded again on each pass, so the English texts below show that the failed
        // load dropped it. This differs from a refused name, which leaves the current language in
        // place.
        ASSERT_TRUE (language.LoadLanguageFile ("de.txt"));

        EXPECT_FALSE (language.LoadLanguageFile (c.file)) << c.file;
        EXPECT_EQ (language.Translate ("Cancel"), "Cancel") << c.file;
        EXPECT_EQ (language.Translate ("Wnd/Work"), "Work") << c.file;
        EXPECT_TRUE (language.GetFileName().isEmpty()) << c.file;
        EXPECT_FALSE (services.LinesWith ({ c.file, c.logged }).isEmpty()) << c.file;
    }
}

TEST_F (LanguageTest, TooLongLineIsSkippedAndTheRestLoads)
{
    // The long entry stands between two good ones, so the checks cover both the entry before it
    // and the reading that resumes after it.
    WriteFile ("long.txt", "(name,Long)\nCancel=Abbrechen\nLong=" + std::string (5000, 'x') + "\nOK=Gut\n");

    ASSERT_TRUE (language.LoadLanguageFile ("long.txt"));
    EXPECT_EQ (language.Translate ("Cancel"), "Abbrechen");
    EXPECT_EQ (language.Translate ("OK"), "Gut");
    EXPECT_EQ (language.Translate ("Long"), "Long");
    EXPECT_EQ (services.LinesWith ({ "long.txt", "line 3", "too long" }).size(), 1);
}

TEST_F (LanguageTest, KeyGivenTwiceWithAnotherTextShowsInEnglish)
{
    WriteFile ("dup.txt", "\xef\xbb\xbf(name,Dup)\n"
                          "Invert=Umkehren\nInvert=Umkehren\n"
                          "OK=Gut\nOK=Okay\nOK=Gut\n");

    ASSERT_TRUE (language.LoadLanguageFile ("dup.txt"));
    // The byte order mark does not hide the name line.
    EXPECT_EQ (language.GetName(), "Dup");
    // The same text twice, as the template writes some keys, is fine.
    EXPECT_EQ (language.Translate ("Invert"), "Umkehren");
    EXPECT_TRUE (services.LinesWith ({ "Invert" }).isEmpty());

    EXPECT_EQ (language.Translate ("OK"), "OK");
    const auto reported = services.LinesWith ({ "dup.txt", "\"OK\"" });
    ASSERT_EQ (reported.size(), 1);
    EXPECT_TRUE (reported[0].contains ("line 5"));
    EXPECT_TRUE (reported[0].contains ("line 4"));
}

TEST_F (LanguageTest, TranslateNeverSeesALanguageBeingLoaded)
{
    WriteFile ("a.txt", "(name,A)\nOK=Alpha\n");
    WriteFile ("b.txt", "(name,B)\nOK=Beta\n");
    ASSERT_TRUE (language.LoadLanguageFile ("a.txt"));

    std::atomic<bool> switching { true };
    std::atomic<int> wrong { 0 };
    std::atomic<long> lookups { 0 };

    // From here to the joins no ASSERT may be used: it would return from the test and destroy
    // threads that are still joinable, which ends the process. The readers count their errors in
    // an atomic, and the test thread checks it afterwards.
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back ([&]
        {
            // Runs until the switches end; each pass is a few lookups.
            while (switching.load())
            {
                const auto ok = language.Translate ("OK");
                // A moment without a language would show the fallback "OK", which counts as wrong
                // just as a damaged text does.
                if (ok != "Alpha" && ok != "Beta")
                    ++wrong;
                // Neither file has these keys, so this lookup takes the derivation path while the
                // language changes. The remainder limits them to 50 different keys.
                if (language.Translate ("Wnd/Misc " + juce::String (lookups.load() % 50)).isEmpty())
                    ++wrong;
                ++lookups;
            }
        });

    // The switches begin once the readers are looking up.
    while (lookups.load() < 3)
        std::this_thread::yield();
    // The first switch goes to "b.txt" because "a.txt" is already loaded, so each load really
    // changes the text.
    for (int i = 0; i < 200; ++i)
        language.LoadLanguageFile (i % 2 == 0 ? "b.txt" : "a.txt");
    // The flag has to be cleared before the joins, as the readers loop until they see it.
    switching = false;
    for (auto& t : readers)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
    EXPECT_GT (lookups.load(), 0);
}
}
