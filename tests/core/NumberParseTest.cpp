// Reading numbers: the system's number syntax, the integer readers and the
// strict forms. Every test runs in the C and in the German locale.
#include "core/NumberLocaleFixture.h"

#include "core/NumberUtils.h"

#include <juce_core/juce_core.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

using namespace Corvantix;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class NumberParseTest : public CorvantixTest::NumberLocaleTest
{
};

// Equality treats 0.0 and -0.0 as the same number, and comparing the bits tells them apart.
std::uint64_t bitsOf (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// The correctly rounded reading of the C library, in the C locale whatever
// the test's process locale is.
double referenceStrtod (const char* text, const char** end)
{
    // strtod_l takes the locale as an argument, so the thread's own locale stays as the test set
    // it and nothing has to be put back.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    char* e = nullptr;
    const double value = strtod_l (text, &e, cLocale);
    *end = e;
    return value;
}

// endOffset counts from the start of the text, skipped blanks included: in '  -2.5e-1xyz' two
// blanks and seven characters give 9. It is 0 where no number was found, even after leading blanks
// or a sign.
struct ReadCase
{
    const char* text;
    double expected;
    int endOffset;
};

// Same value, NaN matching NaN and the sign of zero counting.
void expectSameDouble (double expected, double actual, const std::string& context)
{
    if (std::isnan (expected))
        EXPECT_TRUE (std::isnan (actual)) << context << " gave " << actual;
    else
        EXPECT_EQ (bitsOf (expected), bitsOf (actual)) << context << ": expected " << expected << " got " << actual;
}
} // namespace

CORVANTIX_INSTANTIATE_LOCALES (NumberParse, NumberParseTest);

// A tail that is not complete counts as unread, and the end falls back to the last character that
// made sense: 1e+ ends at 1, 0x1p at 3 and nan( at 3. The two prefixes differ here: 0x without a
// digit reads the zero and ends at 1, while 0b without one is consumed and ends at 2.
TEST_P (NumberParseTest, StrToDoubleReadsTheNumberSyntax)
{
    // The 33 binary digits made of a 1, 31 zeros and a 1 read as 1, because the top digit drops
    // out. Decimal ties round to the even double: 9007199254740993 lies halfway between two
    // doubles and becomes 9007199254740992, while 9007199254740995 goes up to 9007199254740996.
    // Overflow gives infinity with the sign kept, underflow gives zero, and 12,5 ends at the comma
    // in both locales.
    const ReadCase cases[] = {
        // Binary form: no sign, no blanks, no fraction, last 32 digits.
        { "0b101", 5, 5 },
        { "0B11", 3, 4 },
        { "0b2", 0, 2 },
        { "0b", 0, 2 },
        { "0b1.5", 1, 3 },
        { "0b111111111111111111111111111111111", 4294967295.0, 35 },
        { "0b100000000000000000000000000000001", 1, 35 },
        { "-0b1", -0.0, 2 },
        { " 0b1", 0, 2 },
        // Hexadecimal.
        { "0x1F", 31, 4 },
        { "-0x10", -16, 5 },
        { "0x", 0, 1 },
        { "0x.", 0, 1 },
        { "0xg", 0, 1 },
        { "0x.8", 0.5, 4 },
        { "0x1.", 1, 4 },
        { "0x1p4", 16, 5 },
        { "0x1P-2", 0.25, 6 },
        { "0x1p", 1, 3 },
        { "0x1p+", 1, 3 },
        { "0XaBc", 2748, 5 },
        // Decimal.
        { "1e3", 1000, 3 },
        { ".5", 0.5, 2 },
        { "5.", 5, 2 },
        { "  -2.5e-1xyz", -0.25, 9 },
        { "12,5", 12, 2 },
        { "+7", 7, 2 },
        { "\t\n\v\f\r 3", 3, 7 },
        { "00012.50", 12.5, 8 },
        { "1e", 1, 1 },
        { "1e+", 1, 1 },
        { "1E-2", 0.01, 4 },
        { "1.5e3.5", 1500, 5 },
        { "-0", -0.0, 2 },
        { "0.000", 0, 5 },
        { "0e999999999999", 0, 14 },
        { "1e400", inf, 5 },
        { "-1e400", -inf, 6 },
        { "1e-400", 0, 6 },
        { "4.9e-324", 4.9e-324, 8 },
        { "2.2250738585072011e-308", 2.2250738585072011e-308, 23 },
        { "9007199254740993", 9007199254740992.0, 16 },
        { "9007199254740995", 9007199254740996.0, 16 },
        { "123456789012345678901234567890", 123456789012345678901234567890.0, 30 },
        { "0.1000000000000000055511151231257827", 0.1, 36 },
        { "1e23", 1e23, 4 },
        { "8.98846567431158e307", 8.98846567431158e307, 20 },
        // Words.
        { "inf", inf, 3 },
        { "-Infinity", -inf, 9 },
        { "INFINIT", inf, 3 },
        { "nan", notANumber, 3 },
        { "NaN(abc_1)x", notANumber, 10 },
        { "nan(", notANumber, 3 },
        { "nan(a b)", notANumber, 3 },
        // No number.
        { "abc", notANumber, 0 },
        { "", notANumber, 0 },
        { "-", notANumber, 0 },
        { "+.", notANumber, 0 },
        { ".", notANumber, 0 },
        { ".e5", notANumber, 0 },
        { "   ", notANumber, 0 },
        { ",5", notANumber, 0 },
        { "in", notANumber, 0 },
    };

    for (const auto& c : cases)
    {
        const char* end = nullptr;
        const double value = StrToDouble (c.text, &end);
        expectSameDouble (c.expected, value, std::string ("'") + c.text + "'");
        EXPECT_EQ (c.endOffset, end - c.text) << "end of '" << c.text << "'";
    }

    // The start value only has to differ from null, so that the check shows the call itself
    // setting the end to null for a null text.
    const char* end = reinterpret_cast<const char*> (1);
    EXPECT_TRUE (std::isnan (StrToDouble (nullptr, &end)));
    EXPECT_EQ (nullptr, end);
    EXPECT_DOUBLE_EQ (2.5, StrToDouble ("2.5"));
}

TEST_P (NumberParseTest, StrToDoubleMatchesCorrectlyRoundedReference)
{
    std::mt19937_64 random (20240611);
    std::vector<std::string> texts;
    char text[128];

    // Short numbers as G-code and profile files hold them.
    for (int i = 0; i < 100000; ++i)
    {
        const int decimals = static_cast<int> (random() % 7);
        const double magnitude = static_cast<double> (random() % 100000000) / 1000.0;
        // snprintf follows the locale under test: in the German run it writes a decimal comma, and
        // both readers then have to stop at that comma.
        std::snprintf (text, sizeof text, "%s%.*f", random() % 2 ? "-" : "", decimals, magnitude);
        texts.push_back (text);
    }
    // Every finite double written with 17 significant digits, and fewer.
    for (int i = 0; i < 100000; ++i)
    {
        double value;
        // Bits with the whole exponent set give infinity or NaN, so they are drawn again until the
        // double is finite.
        do
        {
            const std::uint64_t bits = random();
            std::memcpy (&value, &bits, sizeof value);
        } while (! std::isfinite (value));
        std::snprintf (text, sizeof text, "%.*g", 1 + static_cast<int> (random() % 17), value);
        texts.push_back (text);
        std::snprintf (text, sizeof text, "%.17g", value);
        texts.push_back (text);
    }
    // Random digit runs with a point somewhere and an exponent, up to 25
    // digits (past the 19 that the fast path gathers).
    for (int i = 0; i < 100000; ++i)
    {
        std::string digits;
        const int count = 1 + static_cast<int> (random() % 25);
        for (int d = 0; d < count; ++d)
            digits.push_back (static_cast<char> ('0' + random() % 10));
        // The position runs from the front to the back, so forms such as .123 and 123. both occur,
        // and there is at least one digit in every text.
        if (random() % 2)
            digits.insert (random() % (digits.size() + 1), 1, '.');
        if (random() % 2)
            digits += "e" + std::to_string (static_cast<int> (random() % 80) - 40);
        texts.push_back (digits);
    }
    // Hexadecimal forms of random doubles and random hexadecimal runs.
    for (int i = 0; i < 20000; ++i)
    {
        double value;
        // Patterns that are not finite are kept here, and %a writes them as words, which brings
        // inf and nan into the comparison.
        const std::uint64_t bits = random();
        std::memcpy (&value, &bits, sizeof value);
        std::snprintf (text, sizeof text, "%a", value);
        texts.push_back (text);
        // The random shift of 0 to 63 bits varies the length of the integer part, and the shift by
        // 40 leaves 24 bits, up to six digits, for the fraction.
        std::snprintf (text, sizeof text, "0x%" PRIx64 ".%" PRIx64 "p%d", random() >> (random() % 64), random() >> 40,
                       static_cast<int> (random() % 200) - 100);
        texts.push_back (text);
    }

    // Mismatches are counted and do not end the test, so one run shows the first ten in full and
    // the total at the end.
    int mismatches = 0;
    for (const auto& t : texts)
    {
        const char* end = nullptr;
        const char* referenceEnd = nullptr;
        const double value = StrToDouble (t.c_str(), &end);
        const double reference = referenceStrtod (t.c_str(), &referenceEnd);
        const bool same = (std::isnan (reference) && std::isnan (value)) || bitsOf (reference) == bitsOf (value);
        if (! same || end != referenceEnd)
        {
            if (++mismatches <= 10)
                ADD_FAILURE() << "'" << t << "': " << value << " (end " << (end - t.c_str()) << "), reference "
                              << reference << " (end " << (referenceEnd - t.c_str()) << ")";
        }
    }
    EXPECT_EQ (0, mismatches) << "of " << texts.size() << " numbers";
}

TEST_P (NumberParseTest, ParseDoubleReportsWhetherANumberWasRead)
{
    // The text nan counts as read, so the value alone cannot tell it from a failure; the return
    // value does. A failed read overwrites the target with NaN, and value is set to 1 before such
    // checks so that an earlier NaN cannot pass for a new one.
    double value = 1;
    EXPECT_TRUE (ParseDouble ("nan", value));
    EXPECT_TRUE (std::isnan (value));

    value = 1;
    EXPECT_FALSE (ParseDouble ("", value));
    EXPECT_TRUE (std::isnan (value));

    value = 1;
    EXPECT_FALSE (ParseDouble ("x1", value));
    EXPECT_TRUE (std::isnan (value));

    EXPECT_TRUE (ParseDouble (" -1.25mm", value));
    EXPECT_EQ (-1.25, value);

    value = 1;
    EXPECT_FALSE (ParseDoubleC (nullptr, value));
    EXPECT_TRUE (std::isnan (value));

    EXPECT_TRUE (ParseDoubleW (L"3.5", value));
    EXPECT_EQ (3.5, value);
    EXPECT_TRUE (ParseDoubleW (L"0x10", value));
    EXPECT_EQ (16, value);
    EXPECT_FALSE (ParseDoubleW (L"\u20ac5", value));
}

TEST_P (NumberParseTest, ParseIntReadsDecimalIntegers)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Reading stops at the first character that is not a digit, so -0x10 gives 0 and 12.7 gives
    // 12, but leading blanks are refused. Leading zeros do not count towards overflow. The
    // smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus is applied.
    const Case cases[] = {
        { "12abc", true, 12 },   { "-0x10", true, 0 },        { "+5", true, 5 },
        { "2147483647", true, 2147483647 },                    { "-2147483648", true, -2147483647 - 1 },
        { " 12", false, 0 },     { "+", false, 0 },           { "-", false, 0 },
        { "", false, 0 },        { "99999999999", false, 0 }, { "2147483648", false, 0 },
        { "-2147483649", false, 0 },                           { "x1", false, 0 },
        { "000000000000000000000000000012", true, 12 },        { "12.7", true, 12 },
    };
    for (const auto& c : cases)
    {
        // The mark 4711 shows that a refused text leaves the target alone, unlike ParseDouble,
        // which stores NaN.
        int value = 4711;
        EXPECT_EQ (c.ok, ParseInt (c.text, value)) << c.text;
        EXPECT_EQ (c.ok ? c.value : 4711, value) << c.text;
    }

    int value = 0;
    EXPECT_TRUE (ParseIntW (L"-42", value));
    EXPECT_EQ (-42, value);
}

TEST_P (NumberParseTest, ParseIntHexReadsPrefixedHexadecimal)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // A text without # or 0x is read as decimal: 12 gives 12 and ff is refused. The capital 0XFF
    // has no prefix in this sense, so only its 0 is read. After a prefix a missing or wrong digit
    // still succeeds with 0, a blank or a sign is accepted, and 32 set bits come out as -1.
    const Case cases[] = {
        { "#ff", true, 255 },          { "0xff", true, 255 },    { "#FFFFFFFF", true, -1 },
        { "#", true, 0 },              { "#zz", true, 0 },       { "0XFF", true, 0 },
        { "ff", false, 0 },            { "", false, 0 },         { "#1FFFFFFFF", true, -1 },
        { "# 1f", true, 31 },          { "#-1", true, -1 },      { "#0x1f", true, 31 },
        { "0x7fffffffg", true, 0x7fffffff },                      { "#-0", true, 0 },
        { "12", true, 12 },            { "0x", true, 0 },
    };
    for (const auto& c : cases)
    {
        int value = 4711;
        EXPECT_EQ (c.ok, ParseIntHex (c.text, value)) << c.text;
        EXPECT_EQ (c.ok ? c.value : 4711, value) << c.text;
    }

    int value = 0;
    EXPECT_TRUE (ParseIntHexW (L"#10", value));
    EXPECT_EQ (16, value);
}

TEST_P (NumberParseTest, HexToIntTakesEveryCharacterAsADigit)
{
    // No character is refused: g counts as 7, and 1 * 16 + 7 is 0x17. Digits beyond eight push the
    // first ones out at the top, so 123456789 leaves 0x23456789.
    EXPECT_EQ (0x17u, CStrHexToInt ("1g"));
    EXPECT_EQ (0x23456789u, CStrHexToInt ("123456789"));
    EXPECT_EQ (0xABCDEFu, CStrHexToInt ("aBcDeF"));
    EXPECT_EQ (0u, CStrHexToInt (""));
    EXPECT_EQ (0u, CStrHexToInt (nullptr));
    EXPECT_EQ (0x23456789u, StrHexToInt ("123456789"));
    EXPECT_EQ (0u, StrHexToInt (""));
}

TEST_P (NumberParseTest, StrictFormsRefuseAnythingButPlainNumbers)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text has to fit, so anything after the number refuses it. A sign or a point
    // without digits, and an empty text, still succeed with 0; an exponent, a blank or a comma
    // does not pass, and a sign is accepted only in front.
    const Case doubleCases[] = {
        { "-1.5", true, -1.5 }, { "", true, 0 },      { "+", true, 0 },    { ".", true, 0 },   { "-.5", true, -0.5 },
        { "12.", true, 12 },    { "1.2.3", false, 0 }, { "1-", false, 0 }, { "1e5", false, 0 }, { " 1", false, 0 },
        { "1,5", false, 0 },    { "0x1", false, 0 },  { "--1", false, 0 }, { "1+", false, 0 },
    };
    for (const auto& c : doubleCases)
    {
        double value = 4711;
        EXPECT_EQ (c.ok, ParseDoubleStrict (juce::String (c.text), value)) << c.text;
        EXPECT_EQ (c.ok ? c.value : 4711, value) << c.text;
    }

    struct IntCase
    {
        const char* text;
        bool ok;
        int value;
    };
    // Values out of range are clamped here to the largest or smallest int, where ParseInt refuses
    // them. In turn 12a and 1.0 fail, although ParseInt would read the digits in front.
    const IntCase intCases[] = {
        { "+12", true, 12 },   { "-7", true, -7 },  { "", true, 0 },
        { "-", true, 0 },      { "1.0", false, 0 }, { "12a", false, 0 },
        { "99999999999", true, std::numeric_limits<int>::max() },
        { "-99999999999", true, std::numeric_limits<int>::min() },
        { "2-", false, 0 },
    };
    for (const auto& c : intCases)
    {
        int value = 4711;
        EXPECT_EQ (c.ok, ParseIntStrict (juce::String (c.text), value)) << c.text;
        EXPECT_EQ (c.ok ? c.value : 4711, value) << c.text;
    }
}
