// Scanner steps of the expression parser.
#include "core/TextScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Corvantix;

TEST (TextScanner, CharDoesNotSkipWhiteSpace)
{
    // Each scanner takes what it matches off the front of this string, so the rest of the text is
    // checked along with the return value.
    std::string text = "(a)";
    EXPECT_TRUE (ScanChar (text, '('));
    EXPECT_EQ ("a)", text);
    text = " (a)";
    EXPECT_FALSE (ScanChar (text, '('));
    EXPECT_EQ (" (a)", text);
    text.clear();
    EXPECT_FALSE (ScanChar (text, '('));
}

TEST (TextScanner, IdentifierRules)
{
    struct Case
    {
        const char* in;
        bool ok;
        const char* identifier;
        const char* rest;
    };
    // A dot may start an identifier but ends one that has begun, while '|' may only continue one:
    // "  _x1|y.z+2" yields "_x1|y" and leaves ".z+2". Digits cannot come first, except behind a
    // dot. Leading blanks are gone even when the scan fails, and bytes outside ASCII neither start
    // nor continue a name.
    const Case cases[] = {
        { "  _x1|y.z+2", true, "_x1|y", ".z+2" },
        { ".5", true, ".5", "" },
        { "5a", false, "unchanged", "5a" },
        { "  ", false, "unchanged", "" },
        { "Abc def", true, "Abc", " def" },
        { "|a", false, "unchanged", "|a" },
        { "\xc3\xa9t\xc3\xa9", false, "unchanged", "\xc3\xa9t\xc3\xa9" },
        { "a\xc3\xa9", true, "a", "\xc3\xa9" },
    };
    for (const auto& c : cases)
    {
        // The preset word shows that a failed scan leaves the output alone.
        std::string text = c.in, identifier = "unchanged";
        EXPECT_EQ (c.ok, ScanIdentifier (text, identifier)) << c.in;
        EXPECT_EQ (c.identifier, identifier) << c.in;
        EXPECT_EQ (c.rest, text) << c.in;
    }
}

TEST (TextScanner, QuotedTextsHaveNoEscapes)
{
    struct Case
    {
        const char* in;
        bool any;
        bool ok;
        const char* content;
        const char* rest;
    };
    // With any set, whichever quote character comes next closes the text, so 'a"b' stops at the
    // double quote and leaves b'. Otherwise the closing quote must equal the opening one. The
    // backquote opens a text only for ScanQuoted.
    const Case cases[] = {
        { "`ab`+1", false, true, "ab", "+1" },
        { "\"\"x", false, true, "", "x" },
        { "  \"abc", false, false, "unchanged", "\"abc" },
        { "'a\"b'", false, true, "a\"b", "" },
        { "'a\"b'", true, true, "a", "b'" },
        { "`ab`", true, false, "unchanged", "`ab`" },
        { "\"", false, false, "unchanged", "\"" },
        { "", false, false, "unchanged", "" },
        { " x'a'", false, false, "unchanged", "x'a'" },
        { "\t'q' r", true, true, "q", " r" },
    };
    for (const auto& c : cases)
    {
        std::string text = c.in, content = "unchanged";
        EXPECT_EQ (c.ok, c.any ? ScanQuotedAny (text, content) : ScanQuoted (text, content)) << c.in;
        EXPECT_EQ (c.content, content) << c.in;
        EXPECT_EQ (c.rest, text) << c.in;
    }
}

TEST (TextScanner, NumbersUseTheSystemSyntax)
{
    struct Case
    {
        const char* in;
        bool ok;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        { " 0x1F+2", true, 31, "+2" },  { "1e3x", true, 1000, "x" }, { "0b101*2", true, 5, "*2" },
        { "-2.5)", true, -2.5, ")" },   { "12,5", true, 12, ",5" },  { "inf", true, INFINITY, "" },
        { "x", false, NAN, "x" },       { "  ", false, NAN, "" },    { ".", false, NAN, "." },
    };
    for (const auto& c : cases)
    {
        std::string text = c.in;
        // Unlike the other scanners, a failed ScanNumber overwrites its output, replacing this
        // value with NaN.
        double value = 4711;
        EXPECT_EQ (c.ok, ScanNumber (text, value)) << c.in;
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (value)) << c.in;
        else
            EXPECT_EQ (c.value, value) << c.in;
        EXPECT_EQ (c.rest, text) << c.in;
    }

    // Scanned "nan" succeeds, so only the return value tells it from a failure.
    std::string text = "nan";
    double value = 0;
    EXPECT_TRUE (ScanNumber (text, value));
    EXPECT_TRUE (std::isnan (value));
    EXPECT_EQ ("", text);
}
