// Writing numbers: the six-decimal form of files and G-code, the fixed form
// of the user interface, cutting zeros and durations. Every test runs in the
// C and in the German locale.
#include "core/NumberLocaleFixture.h"

#include "core/NumberUtils.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>

using namespace Corvantix;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class NumberFormatTest : public CorvantixTest::NumberLocaleTest
{
};

// printf in the C locale on this thread, whatever the process locale is.
std::string referencePrintf (const char* format, double value)
{
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    const locale_t previous = uselocale (cLocale);
    char text[512];
    std::snprintf (text, sizeof text, format, value);
    // Without putting the thread's previous locale back, the helpers called afterwards would run
    // in the C locale and the German run would prove nothing.
    uselocale (previous);
    return text;
}

// Gives the text alone, so a refused value shows as an empty string. The largest finite double
// needs 309 digits, a sign, a point and six decimals, 317 characters, which fits the buffer.
std::string sixDecimals (double value)
{
    char text[400];
    SPrintDoubleBuf (text, sizeof text, value);
    return text;
}
} // namespace

CORVANTIX_INSTANTIATE_LOCALES (NumberFormat, NumberFormatTest);

TEST_P (NumberFormatTest, TheLocaleUnderTestIsReallyActive)
{
    // Guards the locale runs themselves: in the German locale the platform's
    // printf writes a comma, which the helpers under test must never do.
    char text[16];
    std::snprintf (text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ (std::string (GetParam()) == "C" ? "1.5" : "1,5", text);
}

TEST_P (NumberFormatTest, SixDecimalFormCutsZerosButKeepsOneDigit)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The value is rounded to six decimals before zeros are cut: 0.999999951 becomes 1.000000 and
    // then 1.0. A negative value that rounds to zero keeps its sign, so -0.0000004 gives -0.0.
    const Case cases[] = {
        { 0.5, "0.5" },           { 10, "10.0" },          { 1e-7, "0.0" },         { -1.25, "-1.25" },
        { 2.5, "2.5" },           { 3, "3.0" },            { -0.0000004, "-0.0" },  { 0.1234567, "0.123457" },
        { 0.0000006, "0.000001" }, { 1234.000100, "1234.0001" }, { -0.0, "-0.0" },  { 100, "100.0" },
        { 1e15, "1000000000000000.0" }, { 0.999999951, "1.0" },  { 12.3456785, "12.345678" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, sixDecimals (c.value)) << c.value;

    // The old content makes a buffer that was left alone fail the check: a value that is not
    // finite must return 0 and also empty the text.
    char text[8] = "junk";
    EXPECT_EQ (0, SPrintDoubleBuf (text, sizeof text, notANumber));
    EXPECT_STREQ ("", text);
    std::strcpy (text, "junk");
    EXPECT_EQ (0, SPrintDoubleBuf (text, sizeof text, -inf));
    EXPECT_STREQ ("", text);
}

TEST_P (NumberFormatTest, SixDecimalFormMatchesPrintfRounding)
{
    std::mt19937_64 random (7);
    for (int i = 0; i < 50000; ++i)
    {
        // Values near six-decimal ties and across magnitudes.
        const double value = (static_cast<double> (random() % 2000000001) - 1e9) / std::pow (10.0, random() % 12);
        std::string expected = referencePrintf ("%.6f", value);
        // Cuts the reference the same way, keeping one digit after the point. In 10.000000 the
        // point is at 2 and is also the last character other than 0, so the cut falls at max (4,
        // 3) and leaves 10.0; in 2.500000 both bounds are 3 and 2.5 remains.
        const auto point = expected.find ('.');
        const auto last = expected.find_last_not_of ('0');
        expected.erase (std::max (point + 2, last + 1));
        ASSERT_EQ (expected, sixDecimals (value)) << referencePrintf ("%.17g", value);
    }
}

TEST_P (NumberFormatTest, SixDecimalBufferAndCursorForms)
{
    char buffer[32];
    char* cursor = buffer;
    int room = sizeof buffer;
    for (double value : { 1.5, -2.0, 0.25 })
    {
        // The call moves the cursor past the number, and the caller keeps count of the room from
        // the returned length.
        const int length = SPrintDouble (cursor, room, value);
        room -= length;
        // The space needs two bytes, one for itself and one for the new end of the text.
        if (room > 1)
        {
            *cursor++ = ' ';
            *cursor = 0;
            --room;
        }
    }
    EXPECT_STREQ ("1.5 -2.0 0.25 ", buffer);

    // Too little room writes no number at all rather than a cut one.
    char small[4] = "xyz";
    // 12.5 needs five bytes with its terminator, and 1.0 needs exactly the four there are. A size
    // of one holds just the terminator, and with a size of zero not even that may be written.
    EXPECT_EQ (0, SPrintDoubleBuf (small, sizeof small, 12.5));
    EXPECT_STREQ ("", small);
    EXPECT_EQ (3, SPrintDoubleBuf (small, sizeof small, 1.0));
    EXPECT_STREQ ("1.0", small);
    EXPECT_EQ (0, SPrintDoubleBuf (small, 1, 1.0));
    EXPECT_STREQ ("", small);
    small[0] = 'q';
    EXPECT_EQ (0, SPrintDoubleBuf (small, 0, 1.0));
    EXPECT_EQ ('q', small[0]);

    // Large magnitudes are written in full.
    EXPECT_EQ ("1208925819614629174706176.0", sixDecimals (std::ldexp (1.0, 80)));
}

TEST_P (NumberFormatTest, FPrintDoubleWritesTheSixDecimalForm)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE (nullptr, file);
    EXPECT_EQ (7, FPrintDouble (file, -12.125));
    EXPECT_EQ (0, FPrintDouble (file, notANumber));
    EXPECT_EQ (3, FPrintDouble (file, 4.0));
    // A stream open for both has to be repositioned between writing and reading. The refused NaN
    // adds nothing, so the 7 and 3 characters of the two numbers stand side by side.
    std::rewind (file);
    char text[64] = {};
    const auto read = std::fread (text, 1, sizeof text - 1, file);
    std::fclose (file);
    EXPECT_EQ (10u, read);
    EXPECT_STREQ ("-12.1254.0", text);
}

TEST_P (NumberFormatTest, FormatDoubleWritesFixedDecimals)
{
    struct Case
    {
        double value;
        int decimals;
        bool cut;
        const char* text;
    };
    // Exact ties go to the even digit: 0.125 gives 0.12, 0.375 gives 0.38 and 2.5 without decimals
    // gives 2. Negative decimals fall back to six, as a negative precision does in printf. Cutting
    // applies to the fraction alone, so 100 keeps its zeros.
    const Case cases[] = {
        { 2.5, 3, false, "2.500" },   { 2.5, 3, true, "2.5" },     { 2, 3, true, "2" },
        { 0, 2, true, "0" },          { notANumber, 2, true, "---" },     { inf, 0, false, "---" },
        { -inf, 4, true, "---" },     { -0.0001, 3, true, "-0" },  { 1234.5678, 2, false, "1234.57" },
        { 0.125, 2, false, "0.12" },  { 0.375, 2, false, "0.38" }, { 2.5, 0, false, "2" },
        { 3.5, 0, false, "4" },       { 100, 0, true, "100" },     { 1.0 / 3, 10, false, "0.3333333333" },
        { 1.5, -1, false, "1.500000" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.text, FormatDouble (c.value, c.decimals, c.cut)) << c.value << " " << c.decimals;
        const std::string narrow = c.text;
        EXPECT_EQ (std::wstring (narrow.begin(), narrow.end()), FormatDoubleW (c.value, c.decimals, c.cut));
    }

    std::mt19937_64 random (11);
    for (int i = 0; i < 20000; ++i)
    {
        const double value = (static_cast<double> (random() % 2000000001) - 1e9) / std::pow (10.0, random() % 10);
        const int decimals = static_cast<int> (random() % 9);
        char format[16];
        std::snprintf (format, sizeof format, "%%.%df", decimals);
        ASSERT_EQ (referencePrintf (format, value), FormatDouble (value, decimals, false));
    }
}

TEST_P (NumberFormatTest, CutTrailingZerosOnlyInFractions)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Without a point the zeros belong to the integer, so 100 stays whole. A point left bare goes
    // too, which turns .0 into an empty text.
    const Case cases[] = {
        { "12.500", "12.5" }, { "12.000", "12" }, { "-0.000", "-0" }, { "100", "100" },
        { "1.", "1" },        { "", "" },         { ".0", "" },        { "0.05", "0.05" },
    };
    for (const auto& c : cases)
    {
        std::string text = c.in;
        CutTrailingZeros (text);
        EXPECT_EQ (c.out, text) << c.in;
        EXPECT_EQ (c.out, CutTrailingZerosCopy (c.in));

        const std::string narrowIn = c.in, narrowOut = c.out;
        std::wstring wide (narrowIn.begin(), narrowIn.end());
        WCutTrailingZeros (wide);
        EXPECT_EQ (std::wstring (narrowOut.begin(), narrowOut.end()), wide);
        EXPECT_EQ (wide, WCutTrailingZerosCopy (std::wstring (narrowIn.begin(), narrowIn.end())));
    }
}

TEST_P (NumberFormatTest, FormatDurationOfProgramTimes)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // Tenths are truncated and not rounded, so 59.999 stays 59.9s instead of reaching the minute
    // form. From 60 seconds on the fraction is dropped, and the hours appear at 3600: 3725 is 3600
    // + 2 * 60 + 5, written 1:02:05.
    const Case cases[] = {
        { 0.0005, "0.0s" },   { -0.0005, "0.0s" },   { 0.05, "0.0s" },     { 59.999, "59.9s" },
        { 60, "01:00" },      { 3600, "1:00:00" },   { 3725, "1:02:05" },  { -65, "-01:05" },
        { 5.25, "5.2s" },     { -2.5, "-2.5s" },     { 0.001, "0.0s" },    { 36000 * 10, "100:00:00" },
        { 3599.99, "59:59" }, { -3725.5, "-1:02:05" }, { notANumber, "---" },     { inf, "---" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.text), FormatDuration (juce::RelativeTime (c.seconds))) << c.seconds;
}

TEST_P (NumberFormatTest, PrintfHelpersStayInsideTheirRoom)
{
    char buffer[8];
    EXPECT_EQ (3, SPrintFBuf (buffer, "%d", 123));
    EXPECT_STREQ ("123", buffer);
    // The result is the number of characters stored, 7 here, not the 11 of the whole text that
    // snprintf would report.
    EXPECT_EQ (7, SPrintFBuf (buffer, "%s", "abcdefghijk"));
    EXPECT_STREQ ("abcdefg", buffer);

    char line[16];
    char* cursor = line;
    EXPECT_EQ (2, SPrintF (cursor, sizeof line, "G%d", 1));
    EXPECT_EQ (4, SPrintF (cursor, sizeof line - 2, " X%d", 10));
    // Six characters are in, so ten bytes are left: nine characters and the terminator. The eleven
    // of this piece are cut to nine, and the cursor stops on the terminator at offset 15.
    EXPECT_EQ (9, SPrintF (cursor, sizeof line - 6, " Y%s", "123456789"));
    EXPECT_STREQ ("G1 X10 Y1234567", line);
    EXPECT_EQ (line + 15, cursor);

    std::FILE* file = std::tmpfile();
    ASSERT_NE (nullptr, file);
    EXPECT_EQ (5, FPrintF (file, "N%04d", 7));
    std::fclose (file);
}
