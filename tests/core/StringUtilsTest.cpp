// String helpers: comparison, case, search, replacement, trimming, padding,
// tokenising, splitting and random texts.
#include "core/StringUtils.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Corvantix;

// The result is the position of the first difference counted from 1, or 0 for equal texts. When
// one text is merely the start of the other, as with "abc" and "ab", it is -1.
TEST (StringCompare, StringFormsGiveIndexOfFirstDifference)
{
    struct Case
    {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        { "Abc", "aBC", 0 }, { "abc", "abd", 3 }, { "abc", "ab", -1 }, { "", "", 0 }, { "xbc", "Abc", 1 },
        // UTF-8 of capital and small e-acute differ in their second byte.
        { "\xc3\x89", "\xc3\xa9", 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.result, StrCompareNoCase (c.a, c.b)) << c.a << " / " << c.b;
        // Widens byte by byte without decoding, so the e-acute row still has two characters and
        // differs at the second.
        const std::string a = c.a, b = c.b;
        EXPECT_EQ (c.result, WStrCompareNoCase (std::wstring (a.begin(), a.end()), std::wstring (b.begin(), b.end())));
    }

    // The limit of 3 reaches past the end of "g0", so the lengths matter; with a limit of 2 both
    // texts match.
    EXPECT_EQ (-1, StrCompareNoCaseN ("G01", "g0", 3));
    EXPECT_EQ (0, StrCompareNoCaseN ("G01", "g0", 2));
    EXPECT_EQ (0, StrCompareNoCaseN ("", "", 0));
    EXPECT_EQ (2, StrCompareNoCaseN ("G01", "G11", 3));
    EXPECT_EQ (-1, WStrCompareNoCaseN (L"G01", L"g0", 3));
    EXPECT_EQ (0, WStrCompareNoCaseN (L"G01", L"g0", 2));
    // Wide letters outside ASCII do not fold.
    EXPECT_EQ (1, WStrCompareNoCase (L"\u00c9", L"\u00e9"));
}

// These forms return a negative, zero or positive value like the C function, not a position. A
// text that ends first is the smaller one, unless the limit is reached before.
TEST (StringCompare, TerminatedFormsOrderLikeStrncasecmp)
{
    EXPECT_EQ (0, CStrNCompareNoCase ("abc", "ABD", 2));
    EXPECT_LT (CStrNCompareNoCase ("abc", "ABD", 3), 0);
    EXPECT_LT (CStrNCompareNoCase ("ab", "abc", 5), 0);
    EXPECT_GT (CStrNCompareNoCase ("abc", "ab", 5), 0);
    EXPECT_EQ ('c', CStrNCompareNoCase ("abC", "ab", 5)) << "the folded byte of a where b ends";
    EXPECT_EQ (0, CStrNCompareNoCase ("abc", "abc", 10));
    // A limit of 0 compares nothing, so different texts count as equal.
    EXPECT_EQ (0, CStrNCompareNoCase ("x", "y", 0));
    EXPECT_GT (CStrNCompareNoCase ("\xe9", "a", 1), 0) << "bytes compare as unsigned";
    // A null first text sorts before a text with content.
    EXPECT_LT (CStrNCompareNoCase (nullptr, "a", 1), 0);

    EXPECT_EQ (0, WCStrNCompareNoCase (L"abc", L"ABD", 2));
    EXPECT_LT (WCStrNCompareNoCase (L"abc", L"ABD", 3), 0);
    EXPECT_GT (WCStrNCompareNoCase (L"abc", L"ab", 5), 0);
}

TEST (StringCompare, FoldingIgnoresTheProcessLocale)
{
    // In the German locale the C library's towlower folds the A umlaut; the
    // helpers fold ASCII letters only.
    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    // Without the locale the checks below would prove nothing, so the test fails here instead of
    // passing.
    ASSERT_TRUE (german.isActive());
    // The bytes C4 and E4 are the capital and small A umlaut in Latin-1; they must come back
    // unchanged in both directions.
    EXPECT_EQ ("abc\xc4\xe4", StrToLowerCopy ("ABC\xc4\xe4"));
    EXPECT_EQ ("ABC\xc4\xe4", StrToUpperCopy ("abc\xc4\xe4"));
    EXPECT_EQ (L"abc\u00c4", WStrToLowerCopy (L"ABC\u00c4"));
    EXPECT_EQ (L"ABC\u00e4", WStrToUpperCopy (L"abc\u00e4"));
}

TEST (StringSearch, ContainsFindStartsEnds)
{
    EXPECT_TRUE (StrContains ("G01 X5", "X5"));
    EXPECT_TRUE (StrContains ("abc", ""));
    EXPECT_FALSE (StrContains ("abc", "C"));
    // The search starts at index 2 and skips the match at 1; the result counts from the start of
    // the text, not from the start index.
    EXPECT_EQ (4u, StrFind ("abcabc", "bc", 2));
    EXPECT_EQ (std::string::npos, StrFind ("abc", "x", 0));
    // A start index beyond the end finds nothing rather than failing.
    EXPECT_EQ (std::string::npos, StrFind ("abc", "a", 10));

    EXPECT_TRUE (StrStartsWith ("file.nc", ""));
    EXPECT_TRUE (StrStartsWith ("file.nc", "file"));
    // A text shorter than the prefix or suffix cannot match.
    EXPECT_FALSE (StrStartsWith ("fi", "file"));
    EXPECT_TRUE (StrEndsWith ("file.nc", ".nc"));
    EXPECT_FALSE (StrEndsWith ("file.nc", ".NC"));
    EXPECT_FALSE (StrEndsWith ("c", ".nc"));
    EXPECT_TRUE (WStrStartsWith (L"State1.txt", L"State"));
    EXPECT_TRUE (WStrEndsWith (L"sub.gcode", L".gcode"));
    EXPECT_FALSE (WStrEndsWith (L"e", L".gcode"));

    // The empty text holds no foreign character, so it passes for whatever set is given.
    EXPECT_TRUE (StrConsistsOf ("", "01"));
    EXPECT_TRUE (StrConsistsOf ("0110", "01"));
    EXPECT_FALSE (StrConsistsOf ("012", "01"));
}

TEST (StringReplace, CharactersAndSubstrings)
{
    char text[] = "a,b,c";
    // The result is the length of the text afterwards, not the number of replacements: two commas
    // change, but 5 comes back.
    EXPECT_EQ (5, CStrReplaceChar (text, ',', ';'));
    EXPECT_STREQ ("a;b;c", text);
    // Writing a 0 ends the text at the first semicolon, which leaves "a" with length 1.
    EXPECT_EQ (1, CStrReplaceChar (text, ';', 0));
    EXPECT_STREQ ("a", text);
    EXPECT_EQ (0, CStrReplaceChar (nullptr, 'a', 'b'));

    EXPECT_EQ ("1.5", StrReplaceCharCopy ("1,5", ',', '.'));
    EXPECT_EQ (L"1.5", WStrReplaceCharCopy (L"1,5", L',', L'.'));

    std::string s = "abab";
    EXPECT_EQ (1, StrReplaceFirst (s, "b", "X"));
    EXPECT_EQ ("aXab", s);
    EXPECT_EQ (0, StrReplaceFirst (s, "q", "X"));
    // An empty pattern matches at the very start, so the new text is put in front. StrReplaceAll
    // treats it differently and changes nothing, as checked below.
    EXPECT_EQ (1, StrReplaceFirst (s, "", ">"));
    EXPECT_EQ (">aXab", s);

    s = "aaa";
    // Inserted text is not searched again: three matches give six letters, whereas a repeated
    // search from the start would never end.
    EXPECT_EQ (3, StrReplaceAll (s, "a", "aa"));
    EXPECT_EQ ("aaaaaa", s);
    s = "x--y--";
    EXPECT_EQ (2, StrReplaceAll (s, "--", ""));
    EXPECT_EQ ("xy", s);
    EXPECT_EQ (0, StrReplaceAll (s, "", "z"));
    EXPECT_EQ ("xy", s);
}

TEST (StringTrim, WhiteSpaceCharAndSetForms)
{
    // Form feed and vertical tab count as white space along with space, tab, carriage return and
    // line feed. Inner spaces stay.
    EXPECT_EQ ("A B", StrTrimCopy (" \t\r\nA B\f"));
    EXPECT_EQ ("", StrTrimCopy (" \t\v "));
    EXPECT_EQ ("A B\f", StrTrimLeftCopy (" \t\r\nA B\f"));
    EXPECT_EQ (" x", StrTrimRightCopy (" x\n"));
    EXPECT_EQ ("\xa0x\xa0", StrTrimCopy ("\xa0x\xa0")) << "no byte from 128 up is white space";
    std::string s = "  in place  ";
    // The forms without Copy change their argument and also return the trimmed text.
    EXPECT_EQ ("in place", StrTrim (s));
    EXPECT_EQ ("in place", s);

    EXPECT_EQ (L"A B", WStrTrimCopy (L" \tA B\r\n"));
    EXPECT_EQ (L"A B\r\n", WStrTrimLeftCopy (L" \tA B\r\n"));
    EXPECT_EQ (L" \tA B", WStrTrimRightCopy (L" \tA B\r\n"));
    // The wide no-break space is not trimmed either.
    EXPECT_EQ (L"\u00a0", WStrTrimCopy (L"\u00a0"));

    // The forms that take a single character ignore case, so the capital X goes too; the set forms
    // further down do not.
    EXPECT_EQ ("a", StrTrimLeftCharCopy ("xXxa", 'x'));
    EXPECT_EQ ("axX", StrTrimLeftCharCopy ("axX", 'y'));
    EXPECT_EQ ("a", StrTrimRightCharCopy ("aXx", 'X'));
    EXPECT_EQ (L"a", WStrTrimLeftCharCopy (L"xXxa", L'x'));
    EXPECT_EQ (L"a", WStrTrimRightCharCopy (L"aXx", L'x'));

    EXPECT_EQ ("1.5", StrTrimRightAnyCopy ("1.500", "0"));
    // Trimming stops at the capital X, which is not in the set, so the small x behind it stays as
    // well.
    EXPECT_EQ ("Xx", StrTrimLeftAnyCopy ("xyXx", "xy")) << "sets compare exactly";
    EXPECT_EQ ("b", StrTrimAnyCopy ("[(b)]", "[]()"));
    // A text made up only of characters from the set becomes empty.
    EXPECT_EQ ("", StrTrimAnyCopy ("0000", "0"));
    std::wstring w = L"--w--";
    EXPECT_EQ (L"w--", WStrTrimLeftAny (w, L"-"));
    // Works on the result of the line before, as w was changed in place.
    EXPECT_EQ (L"w", WStrTrimRightAny (w, L"-"));
    w = L"__w__";
    EXPECT_EQ (L"w", WStrTrimAny (w, L"_"));
}

// The width is the length of the whole result, not the number of characters to add. Texts that are
// already long enough, and negative widths, leave the text as it is.
TEST (StringPad, FillsToWidthOnly)
{
    EXPECT_EQ ("007", StrPadLeftCopy ("7", 3, '0'));
    EXPECT_EQ ("1234", StrPadLeftCopy ("1234", 3, '0'));
    EXPECT_EQ ("ab  ", StrPadRightCopy ("ab", 4, ' '));
    EXPECT_EQ ("ab", StrPadRightCopy ("ab", -5, ' '));
    std::string s = "5";
    EXPECT_EQ ("__5", StrPadLeft (s, 3, '_'));
    // The text is already "__5" here, so two more characters reach the width of 5.
    EXPECT_EQ ("__5__", StrPadRight (s, 5, '_'));
}

// Each call returns the token at the cursor and moves the cursor behind the delimiter. The last
// token sets the cursor to null, and a call with a null cursor returns null, which ends the loop.
TEST (StringTokenise, StrSepGivesEmptyTokensBetweenDelimiters)
{
    char text[] = "a,,b;c";
    char* cursor = text;
    std::vector<std::string> tokens;
    while (char* token = StrSep (&cursor, ",;"))
        tokens.push_back (token);
    EXPECT_EQ ((std::vector<std::string> { "a", "", "b", "c" }), tokens);
    EXPECT_EQ (nullptr, cursor);
    EXPECT_EQ (nullptr, StrSep (&cursor, ","));

    // An empty text still gives one empty token before the end is reported.
    char empty[] = "";
    cursor = empty;
    EXPECT_STREQ ("", StrSep (&cursor, ","));
    EXPECT_EQ (nullptr, cursor);
}

TEST (StringTokenise, StrSepQuotedKeepsQuotedDelimiters)
{
    char text[] = "a,\"b,c\",d";
    char* cursor = text;
    EXPECT_STREQ ("a", StrSepQuoted (&cursor, ',', "\""));
    // The comma inside the quotes does not split, and the quotes stay part of the token.
    EXPECT_STREQ ("\"b,c\"", StrSepQuoted (&cursor, ',', "\""));
    EXPECT_STREQ ("d", StrSepQuoted (&cursor, ',', "\""));
    EXPECT_EQ (nullptr, cursor);
    EXPECT_EQ (nullptr, StrSepQuoted (&cursor, ',', "\""));

    // Any quote byte closes, whichever opened the stretch.
    char mixed[] = "'x,y\",z";
    cursor = mixed;
    EXPECT_STREQ ("'x,y\"", StrSepQuoted (&cursor, ',', "'\""));
    EXPECT_STREQ ("z", StrSepQuoted (&cursor, ',', "'\""));

    char plain[] = "p,q";
    cursor = plain;
    // A null or an empty set of quote characters turns quoting off.
    EXPECT_STREQ ("p", StrSepQuoted (&cursor, ',', nullptr));
    EXPECT_STREQ ("q", StrSepQuoted (&cursor, ',', ""));

    // A quote that is never closed runs to the end of the text and takes the comma with it.
    char unclosed[] = "\"a,b";
    cursor = unclosed;
    EXPECT_STREQ ("\"a,b", StrSepQuoted (&cursor, ',', "\""));
    EXPECT_EQ (nullptr, cursor);
}

TEST (StringSplit, TrimsCrLfTabButKeepsSpaces)
{
    std::vector<std::string> pieces;
    // The delimiter at the end opens a third, empty piece. The tab before b is trimmed, the spaces
    // around a are not.
    EXPECT_EQ (3, StrSplit (" a ;\tb;", ';', pieces, false));
    EXPECT_EQ ((std::vector<std::string> { " a ", "b", "" }), pieces);

    pieces.clear();
    // With the last argument true, empty pieces are neither stored nor counted.
    EXPECT_EQ (2, StrSplit (" a ;\tb;", ';', pieces, true));
    EXPECT_EQ ((std::vector<std::string> { " a ", "b" }), pieces);

    // Pieces are added behind what the vector already holds, while the result counts only the new
    // ones; the caller clears the vector where needed.
    pieces = { "kept" };
    EXPECT_EQ (1, StrSplit ("", ',', pieces, false));
    EXPECT_EQ ((std::vector<std::string> { "kept", "" }), pieces);
    EXPECT_EQ (0, StrSplit ("", ',', pieces, true));

    pieces.clear();
    EXPECT_EQ (3, StrSplit ("a,,b", ',', pieces, false));
    EXPECT_EQ ((std::vector<std::string> { "a", "", "b" }), pieces);

    std::vector<std::wstring> wide;
    // Trimming comes at the ends of a piece, so the whole run of line end and tab behind x goes.
    EXPECT_EQ (2, WStrSplit (L"x\r\n\t|y", L'|', wide, true));
    EXPECT_EQ ((std::vector<std::wstring> { L"x", L"y" }), wide);
}

TEST (StringRandom, TextsUseTheAlphabet)
{
    EXPECT_EQ ("", RandomString (0));
    EXPECT_EQ ("", RandomString (-3));
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string text = RandomString (2000);
    ASSERT_EQ (2000u, text.size());
    EXPECT_TRUE (StrConsistsOf (text, alphabet));
    // With even draws a given character is missing from 2000 with a chance of about 3 in 10^25, so
    // this does not fail by bad luck.
    EXPECT_EQ (36u, std::set<char> (text.begin(), text.end()).size()) << "every character turns up in 2000 draws";

    const std::wstring wide = RandomWString (50);
    ASSERT_EQ (50u, wide.size());
    for (wchar_t c : wide)
        EXPECT_NE (std::string::npos, alphabet.find (static_cast<char> (c)));

    char buffer[9];
    // The filler x is not in the alphabet, so a place left unwritten, or a missing 0 at the end,
    // would show up. The ninth byte is room for that 0.
    std::memset (buffer, 'x', sizeof buffer);
    RandomChars (buffer, 8);
    EXPECT_EQ (0, buffer[8]);
    EXPECT_TRUE (StrConsistsOf (buffer, alphabet));
    // There are 36^16 texts of this length, so two equal ones in a row would point to a repeating
    // generator.
    EXPECT_NE (RandomString (16), RandomString (16));
}
