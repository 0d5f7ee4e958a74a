/*
 * Reads numbers from text and writes them back as text, with printf-style output to files and
 * buffers beside that. The double readers all end in StrToDouble, which picks the form by its
 * first characters, converts by itself where a single rounding suffices and otherwise hands the
 * whole text to strtod_l in the C locale. The lenient readers stop at the first character that
 * does not fit, while the strict ones check the whole text beforehand. Doubles are written through
 * std::to_chars, so their point is '.' in every locale. The cursor forms advance the pointer, but
 * the caller must reduce the room itself.
 */
#include "core/NumberUtils.h"

#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace Corvantix
{
namespace
{
constexpr double quietNaN = std::numeric_limits<double>::quiet_NaN();

// Powers of ten that a double holds exactly (10^22 is the largest).
constexpr double exactPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// Indexed in StrToDouble by the part of a decimal exponent above 22. The exponent limit of 22 + 16
// there and the last index here, 16, must change together.
constexpr std::uint64_t integerPowersOfTen[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
};

// Integers up to 2^53 convert to double without rounding, which bounds the mantissas that need no
// library call.
constexpr std::uint64_t twoTo53 = 1ull << 53;

// The cast wraps characters below '0' to large values, so one comparison checks both bounds: '/'
// gives 255.
inline bool isDigit (char c) noexcept { return static_cast<unsigned char> (c - '0') < 10; }

// White space as the C locale's isspace sees it.
inline bool isSpace (char c) noexcept { return c == ' ' || static_cast<unsigned char> (c - 9) < 5; }

// Gives -1 for anything but a hexadecimal digit, the closing 0 byte included, which is what ends
// the digit loops at the end of the text.
inline int hexDigitValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    // Setting bit 0x20 folds A to F onto a to f: 'F' is 0x46 and becomes 0x66.
    const char lower = static_cast<char> (c | 0x20);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

inline char asciiLower (char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c + 32) : c; }

// Case-insensitive test that text starts with the lower-case word.
bool startsWithWord (const char* text, const char* word) noexcept
{
    // A text shorter than the word fails at its 0 byte, so nothing behind the end is read.
    for (; *word != 0; ++text, ++word)
        if (asciiLower (*text) != *word)
            return false;
    return true;
}

// The correctly rounded conversion of the C library, in the C locale whatever
// the process locale is. Only inputs that the hand-written paths cannot
// convert exactly come here: more than 19 significant digits, or a value whose
// decimal exponent puts it outside the exact range.
double libraryStrToDouble (const char* text) noexcept
{
    // newlocale for "C" hands out the library's built-in C locale; it is
    // created once and never changed afterwards.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    if (cLocale == static_cast<locale_t> (nullptr))
        return quietNaN;
    // The text is passed whole, with its sign, and the callers have already set their own end
    // position, so none is asked for.
    return strtod_l (text, nullptr, cLocale);
}

// "0b" binary form: only the last 32 binary digits count.
double readBinary (const char* text, const char** end) noexcept
{
    // Older digits are shifted out at the top: a 1 followed by 32 zeros gives 0. Without any digit
    // the result is 0 and the end lies just behind the prefix.
    const char* p = text + 2;
    std::uint32_t accumulator = 0;
    while (*p == '0' || *p == '1')
        accumulator = (accumulator << 1) | static_cast<std::uint32_t> (*p++ - '0');
    if (end != nullptr)
        *end = p;
    return static_cast<double> (accumulator);
}

// Hexadecimal form after the "0x"; p points at the first character after it.
// zeroEnd is the end position when no hexadecimal digit follows (then the
// number is the '0' alone).
double readHex (const char* text, const char* p, bool negative, const char* zeroEnd, const char** end) noexcept
{
    // The value read so far is mantissa * 2^binaryExponent, apart from dropped digits, which
    // inexact records when they are not 0.
    std::uint64_t mantissa = 0;
    int binaryExponent = 0;
    bool anyDigit = false;
    bool inexact = false;

    auto takeDigit = [&] (int digit, bool fraction)
    {
        anyDigit = true;
        // Below 2^56 four more bits fit, so the mantissa stays under 2^60 and the shift cannot
        // lose its top bits.
        if (mantissa < (1ull << 56))
        {
            mantissa = (mantissa << 4) | static_cast<std::uint64_t> (digit);
            if (fraction)
                binaryExponent -= 4;
        }
        else
        {
            // A dropped integer digit still makes the number 16 times larger; a dropped fraction
            // digit changes no scale.
            if (! fraction)
                binaryExponent += 4;
            if (digit != 0)
                inexact = true;
        }
    };

    int digit;
    while ((digit = hexDigitValue (*p)) >= 0)
    {
        takeDigit (digit, false);
        ++p;
    }
    if (*p == '.')
    {
        const char* afterPoint = p + 1;
        const char* q = afterPoint;
        while ((digit = hexDigitValue (*q)) >= 0)
        {
            takeDigit (digit, true);
            ++q;
        }
        // A point counts as part of the number once there is a digit on either side of it, so
        // "0x1." is taken whole.
        if (anyDigit)
            p = q;
    }

    if (! anyDigit)
    {
        if (end != nullptr)
            *end = zeroEnd;
        return negative ? -0.0 : 0.0;
    }

    if ((*p | 0x20) == 'p')
    {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (*q == '+' || *q == '-')
            exponentNegative = *q++ == '-';
        // Without a digit the exponent letter is not part of the number: "0x1p+" reads as 1 and
        // ends before the p.
        if (isDigit (*q))
        {
            int exponent = 0;
            while (isDigit (*q))
            {
                // Further digits are read but no longer added, so the int cannot overflow; the
                // exponent is far outside a double's range by then.
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            // For "0x1.8p3" the digits give mantissa 24 and exponent -4; adding 3 leaves 24 * 2^-1
            // = 12.
            binaryExponent += exponentNegative ? -exponent : exponent;
            p = q;
        }
    }

    if (end != nullptr)
        *end = p;

    // A mantissa of at most 53 bits is exact, so ldexp rounds only once.
    if (inexact || mantissa > twoTo53)
        return libraryStrToDouble (text);

    // The sign is applied only on this path, because the library call above reads it from the
    // text.
    const double magnitude = std::ldexp (static_cast<double> (mantissa), binaryExponent);
    return negative ? -magnitude : magnitude;
}
} // namespace

//==============================================================================
double StrToDouble (const char* text, const char** end)
{
    // An end equal to text means that no number was read. ParseDoubleC relies on this, since a NaN
    // result alone may also come from the word "nan".
    if (end != nullptr)
        *end = text;
    if (text == nullptr || *text == 0)
        return quietNaN;

    // Tested before spaces and sign are skipped, so the binary form must stand at the very start:
    // "-0b1" takes the decimal path and reads as the 0 alone.
    if (text[0] == '0' && (text[1] | 0x20) == 'b')
        return readBinary (text, end);

    const char* p = text;
    while (isSpace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    // Passes p + 1 as the end for a prefix without digits: "0xg" is the number 0, followed by
    // "xg".
    if (p[0] == '0' && (p[1] | 0x20) == 'x')
        return readHex (text, p + 2, negative, p + 1, end);

    if (! isDigit (*p) && *p != '.')
    {
        if (startsWithWord (p, "inf"))
        {
            // The long word is tried so that "infinity" is consumed whole; "infin" ends after its
            // first three letters.
            const char* q = p + (startsWithWord (p + 3, "inity") ? 8 : 3);
            if (end != nullptr)
                *end = q;
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        }
        if (startsWithWord (p, "nan"))
        {
            const char* q = p + 3;
            // The bracketed part is consumed only when it is closed; otherwise the end stays right
            // behind "nan".
            if (*q == '(')
            {
                const char* r = q + 1;
                while (isDigit (*r) || (asciiLower (*r) >= 'a' && asciiLower (*r) <= 'z') || *r == '_')
                    ++r;
                if (*r == ')')
                    q = r + 1;
            }
            if (end != nullptr)
                *end = q;
            return negative ? -quietNaN : quietNaN;
        }
        // The end still points at the start of the text here, not behind the skipped spaces and
        // sign.
        return quietNaN;
    }

    // Decimal form. Up to 19 significant digits are gathered into an integer
    // (leading zeros do not count); decimalExponent scales it.
    std::uint64_t mantissa = 0;
    // Nineteen digits are the most that always fit: 10^19 - 1 is below 2^64, about 1.8 * 10^19,
    // while twenty digits could overflow.
    int significantDigits = 0;
    int decimalExponent = 0;
    bool anyDigit = false;
    bool truncated = false;

    for (; isDigit (*p); ++p)
    {
        anyDigit = true;
        const int digit = *p - '0';
        if (significantDigits < 19)
        {
            mantissa = mantissa * 10 + static_cast<std::uint64_t> (digit);
            // As long as only zeros were read the count stays 0, so leading zeros use up none of
            // the nineteen places.
            if (mantissa != 0)
                ++significantDigits;
        }
        else
        {
            // A digit without a place still multiplies the number by ten. Dropped zeros lose
            // nothing, so only other digits set truncated.
            ++decimalExponent;
            truncated = truncated || digit != 0;
        }
    }
    if (*p == '.')
    {
        for (++p; isDigit (*p); ++p)
        {
            anyDigit = true;
            const int digit = *p - '0';
            if (significantDigits < 19)
            {
                mantissa = mantissa * 10 + static_cast<std::uint64_t> (digit);
                if (mantissa != 0)
                    ++significantDigits;
                // For "0.0025" this ends with mantissa 25 and exponent -4.
                --decimalExponent;
            }
            else
            {
                // The exponent stays as it is: a dropped fraction digit does not move the digits
                // already gathered.
                truncated = truncated || digit != 0;
            }
        }
    }

    if (! anyDigit)
        return quietNaN;

    if ((*p | 0x20) == 'e')
    {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (*q == '+' || *q == '-')
            exponentNegative = *q++ == '-';
        // An e without digits is left to the caller: "5e+" reads as 5 and ends before the e.
        if (isDigit (*q))
        {
            int exponent = 0;
            for (; isDigit (*q); ++q)
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
            decimalExponent += exponentNegative ? -exponent : exponent;
            p = q;
        }
    }

    if (end != nullptr)
        *end = p;

    // Zero stays zero whatever its exponent, and keeps its sign.
    if (mantissa == 0 && ! truncated)
        return negative ? -0.0 : 0.0;

    // Clinger's fast path: both the integer and the power of ten are exact
    // doubles, so one multiplication or division rounds correctly.
    if (! truncated && mantissa <= twoTo53)
    {
        // Negative means that neither fast case applied; a real magnitude is never below 0.
        double magnitude = -1.0;
        if (decimalExponent >= 0 && decimalExponent <= 22)
        {
            magnitude = static_cast<double> (mantissa) * exactPowersOfTen[decimalExponent];
        }
        else if (decimalExponent < 0 && decimalExponent >= -22)
        {
            // Divides by 10^n because 10^-n has no exact double: "1.25" becomes 125 / 100.
            magnitude = static_cast<double> (mantissa) / exactPowersOfTen[-decimalExponent];
        }
        else if (decimalExponent > 22 && decimalExponent <= 22 + 16)
        {
            // Move the excess power into the integer while it stays exact.
            const std::uint64_t scale = integerPowersOfTen[decimalExponent - 22];
            // For "3e25" the scale is 1000 and the result 3000 * 1e22. The test divides, so that
            // the product is formed only when it stays within 2^53; at scale 10^16 the quotient is
            // 0 and the library takes over.
            if (mantissa <= twoTo53 / scale)
                magnitude = static_cast<double> (mantissa * scale) * exactPowersOfTen[22];
        }
        if (magnitude >= 0.0)
            return negative ? -magnitude : magnitude;
    }

    return libraryStrToDouble (text);
}

// Succeeds when a number stands at the front, whatever follows it: "12mm" gives 12. On failure
// value is overwritten with NaN, unlike in ParseInt, which leaves it alone.
bool ParseDoubleC (const char* text, double& value)
{
    if (text == nullptr || *text == 0)
    {
        value = quietNaN;
        return false;
    }
    const char* end = text;
    value = StrToDouble (text, &end);
    return end != text;
}

// Reading stops at the first 0 byte, even when the string goes on behind it.
bool ParseDouble (const std::string& text, double& value)
{
    return ParseDoubleC (text.c_str(), value);
}

bool ParseDoubleW (const std::wstring& text, double& value)
{
    return ParseDouble (WideToUtf8Default (text), value);
}

//==============================================================================
bool ParseInt (const std::string& text, int& value)
{
    if (text.empty())
        return false;

    // Leading spaces are refused, unlike in StrToDouble; characters behind the digits are ignored,
    // so "12.7" gives 12.
    const char* p = text.c_str();
    if (*p != '+' && *p != '-' && ! isDigit (*p))
        return false;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (! isDigit (*p))
        return false;

    // Accumulate with saturation so that any run of digits is read whole.
    constexpr std::int64_t limit = std::int64_t (std::numeric_limits<int>::max()) + 1;
    // Adding stops once the magnitude exceeds 2^31. It then stays too large for the range check
    // below and never nears the 64-bit limit.
    std::int64_t magnitude = 0;
    for (; isDigit (*p); ++p)
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*p - '0');

    // The sign comes before the range check because -2147483648 is valid while +2147483648 is not.
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int> (result);
    return true;
}

bool ParseIntW (const std::wstring& text, int& value)
{
    return ParseInt (WideToUtf8Default (text), value);
}

// Takes "#" or a lower-case "0x" as the sign of hexadecimal and reads any other text as decimal
// through ParseInt. The 32 bits are returned as an int, so "#FFFFFFFF" gives -1.
bool ParseIntHex (const std::string& text, int& value)
{
    if (text.empty())
        return false;

    std::size_t start;
    if (text[0] == '#')
        start = 1;
    else if (text.size() >= 2 && text[0] == '0' && text[1] == 'x')
        start = 2;
    else
        return ParseInt (text, value);

    // As a text stream in hexadecimal mode reads an unsigned 32-bit value.
    const char* p = text.c_str() + start;
    while (isSpace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Allows a further prefix, as in "#0x1F", but only with a digit behind it; otherwise the 0 is
    // the whole number.
    if (p[0] == '0' && (p[1] | 0x20) == 'x' && hexDigitValue (p[2]) >= 0)
        p += 2;

    std::uint64_t magnitude = 0;
    bool overflow = false;
    int digit;
    for (; (digit = hexDigitValue (*p)) >= 0; ++p)
    {
        magnitude = (magnitude << 4) | static_cast<std::uint64_t> (digit);
        if (magnitude > 0xFFFFFFFFull)
        {
            overflow = true;
            // The mask keeps the next shift inside 64 bits however many digits follow; overflow
            // already decides the result.
            magnitude &= 0xFFFFFFFFull;
        }
    }

    std::uint32_t bits = static_cast<std::uint32_t> (magnitude);
    // Too many bits give all ones, whatever the sign. Otherwise a minus wraps modulo 2^32, so
    // "#-1" also becomes 0xFFFFFFFF.
    if (overflow)
        bits = 0xFFFFFFFFu;
    else if (negative)
        bits = 0u - bits;

    std::int32_t stored;
    // Copies the bit pattern, so values from 0x80000000 up become negative ints.
    std::memcpy (&stored, &bits, sizeof stored);
    value = stored;
    return true;
}

bool ParseIntHexW (const std::wstring& text, int& value)
{
    return ParseIntHex (WideToUtf8Default (text), value);
}

// Each character adds four bits, so only the last eight count. No prefix is skipped: a character
// that is no hexadecimal digit adds its own low four bits, as 'G' (0x47) adds 7.
unsigned int CStrHexToInt (const char* text)
{
    std::uint32_t value = 0;
    if (text == nullptr)
        return 0;
    for (; *text != 0; ++text)
    {
        const int digit = hexDigitValue (*text);
        const std::uint32_t nibble = digit >= 0 ? static_cast<std::uint32_t> (digit)
                                                : (static_cast<unsigned char> (*text) & 0x0Fu);
        value = (value << 4) | nibble;
    }
    return value;
}

// As CStrHexToInt, but over the string's full length, so a 0 byte inside adds a zero digit instead
// of ending the number.
unsigned int StrHexToInt (const std::string& text)
{
    std::uint32_t value = 0;
    for (const char c : text)
    {
        const int digit = hexDigitValue (c);
        const std::uint32_t nibble = digit >= 0 ? static_cast<std::uint32_t> (digit)
                                                : (static_cast<unsigned char> (c) & 0x0Fu);
        value = (value << 4) | nibble;
    }
    return value;
}

namespace
{
// The shared checks of the strict forms: allowed characters, a sign only at
// the front, at most one point.
bool isStrictNumberText (const juce::String& text, bool allowPoint)
{
    // Looks at characters and their places only. Empty text and a sign alone pass, and the callers
    // turn them into 0.
    int points = 0;
    int index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '+' || c == '-')
        {
            if (index != 0)
                return false;
        }
        else if (c == '.')
        {
            if (! allowPoint || ++points > 1)
                return false;
        }
        else if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Unlike ParseInt, out-of-range numbers are clamped instead of refused: "3000000000" gives
// 2147483647. On false, value is unchanged.
bool ParseIntStrict (const juce::String& text, int& value)
{
    if (! isStrictNumberText (text, false))
        return false;

    const std::string utf8 = text.toStdString();
    const char* p = utf8.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    // One above the largest int, so that a negative number can reach -2147483648; the final clamp
    // brings the positive side back by one.
    constexpr std::int64_t limit = std::int64_t (std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; isDigit (*p); ++p)
        magnitude = std::min (limit, magnitude * 10 + (*p - '0'));

    const std::int64_t result = negative ? -magnitude : magnitude;
    value = static_cast<int> (juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max(), result));
    return true;
}

bool ParseDoubleStrict (const juce::String& text, double& value)
{
    if (! isStrictNumberText (text, true))
        return false;

    const std::string utf8 = text.toStdString();
    const double read = StrToDouble (utf8.c_str());
    // Text that passed the check but holds no digit, such as "-" or ".", reads as NaN and is
    // stored as 0.
    value = std::isnan (read) ? 0.0 : read;
    return true;
}

//==============================================================================
namespace
{
// Comparisons with NaN are false, so this one test refuses NaN and both infinities.
inline bool isFiniteValue (double value) noexcept
{
    return std::fabs (value) <= std::numeric_limits<double>::max();
}

// The six-decimal form into text (room for at least 330 bytes); returns the
// length. The value must be finite.
int formatSixDecimals (char* text, std::size_t room, double value)
{
    // Rounds to six decimals and writes no 0 byte itself; the room must leave one for the end set
    // below.
    const auto result = std::to_chars (text, text + room, value, std::chars_format::fixed, 6);
    jassert (result.ec == std::errc());
    char* const textEnd = result.ptr;

    // Keep the first fraction digit and every digit up to the last non-zero one.
    // The fixed form with six decimals ends in the point and six digits.
    char* cut = textEnd;
    // The shortest form, such as "1.500000", has 8 characters, so the point is normally found
    // seven from the end without a scan.
    char* point = textEnd - text >= 8 && textEnd[-7] == '.'
                      ? textEnd - 7
                      : static_cast<char*> (std::memchr (text, '.', static_cast<std::size_t> (textEnd - text)));
    if (point != nullptr)
    {
        // Starts behind the first fraction digit, so 2 is written as "2.0" and 1.25 as "1.25".
        cut = point + 2;
        for (char* p = point + 2; p < textEnd; ++p)
            if (*p != '0')
                cut = p + 1;
    }
    *cut = 0;
    return static_cast<int> (cut - text);
}

// Longest six-decimal text of a double: 309 integer digits, sign, point, six
// decimals, the 0 byte.
constexpr std::size_t sixDecimalRoom = 330;
} // namespace

// Writes nothing for a value that is not finite. The result is the count fwrite reports, which is
// smaller than the text when writing fails.
int FPrintDouble (std::FILE* file, double value)
{
    if (file == nullptr || ! isFiniteValue (value))
        return 0;
    char text[sixDecimalRoom];
    const int length = formatSixDecimals (text, sizeof text, value);
    return static_cast<int> (std::fwrite (text, 1, static_cast<std::size_t> (length), file));
}

// Writes the whole number or leaves an empty string, never a cut one. The size includes the 0
// byte, so "1.5" needs 4.
int SPrintDoubleBuf (char* buffer, int size, double value)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    if (size == 1 || ! isFiniteValue (value))
        return 0;
    // Room for the longest form: written in place.
    if (static_cast<std::size_t> (size) >= sixDecimalRoom)
        return formatSixDecimals (buffer, sixDecimalRoom, value);

    // A smaller buffer may still do for this value, so the text is made aside and copied once its
    // length is known.
    char text[sixDecimalRoom];
    const int length = formatSixDecimals (text, sizeof text, value);
    if (length >= size)
        return 0;
    std::memcpy (buffer, text, static_cast<std::size_t> (length) + 1);
    return length;
}

// Leaves the cursor on the closing 0 byte, so the next call continues the same string. When
// nothing fits, the cursor stays where it was.
int SPrintDouble (char*& cursor, int room, double value)
{
    const int length = SPrintDoubleBuf (cursor, room, value);
    if (cursor != nullptr)
        cursor += length;
    return length;
}

std::string FormatDouble (double value, int decimals, bool cutZeros)
{
    if (! isFiniteValue (value))
        return "---";

    // A text stream treats a negative precision as 6. Past 1100 decimals every
    // further digit of a double is 0, so the count is bounded there.
    if (decimals < 0)
        decimals = 6;
    decimals = std::min (decimals, 1100);

    // The six-decimal room already covers sign, integer digits and point, so adding the decimals
    // suffices for the largest double.
    std::string text (sixDecimalRoom + static_cast<std::size_t> (decimals), '\0');
    const auto result = std::to_chars (text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    jassert (result.ec == std::errc());
    text.resize (static_cast<std::size_t> (result.ptr - text.data()));
    if (cutZeros)
        CutTrailingZeros (text);
    return text;
}

std::wstring FormatDoubleW (double value, int decimals, bool cutZeros)
{
    const std::string text = FormatDouble (value, decimals, cutZeros);
    // Widening character by character is enough, as FormatDouble yields only ASCII characters.
    return std::wstring (text.begin(), text.end());
}

namespace
{
// Works on plain decimal text: "1.50" becomes "1.5" and "2.00" becomes "2". Unlike the six-decimal
// form, no ".0" is kept.
template <typename StringType>
void cutTrailingZerosIn (StringType& text)
{
    // Without a point the zeros belong to the integer: "100" must stay as it is.
    if (text.find ('.') == StringType::npos)
        return;
    // Finds at least the point, so the erase position is always valid.
    const auto last = text.find_last_not_of ('0');
    text.erase (last + 1);
    if (! text.empty() && text.back() == '.')
        text.pop_back();
}
} // namespace

void CutTrailingZeros (std::string& text) { cutTrailingZerosIn (text); }

std::string CutTrailingZerosCopy (const std::string& text)
{
    std::string copy (text);
    cutTrailingZerosIn (copy);
    return copy;
}

void WCutTrailingZeros (std::wstring& text) { cutTrailingZerosIn (text); }

std::wstring WCutTrailingZerosCopy (const std::wstring& text)
{
    std::wstring copy (text);
    cutTrailingZerosIn (copy);
    return copy;
}

juce::String FormatDuration (const juce::RelativeTime& duration)
{
    double seconds = duration.inSeconds();
    if (! isFiniteValue (seconds))
        return "---";
    // Also keeps a tiny negative duration from being printed with a minus.
    if (seconds > -0.001 && seconds < 0.001)
        return "0.0s";

    // About 31 million years: keeps every count below inside 64 bits.
    seconds = juce::jlimit (-1.0e15, 1.0e15, seconds);

    // Truncates toward zero, so a negative duration yields negative parts; llabs clears them and
    // the sign is printed once in front.
    const auto wholeSeconds = static_cast<std::int64_t> (seconds);
    const auto hours = std::llabs (wholeSeconds / 3600);
    const auto minutes = std::llabs ((wholeSeconds / 60) % 60);
    const auto secs = std::llabs (wholeSeconds % 60);

    char text[64];
    const char* sign = seconds < 0.0 ? "-" : "";
    // The largest unit that is not 0 picks the form: 3725 seconds give "1:02:05", 65 give "01:05".
    if (hours > 0)
        std::snprintf (text, sizeof text, "%s%lld:%02lld:%02lld", sign, hours, minutes, secs);
    else if (minutes > 0)
        std::snprintf (text, sizeof text, "%s%02lld:%02lld", sign, minutes, secs);
    else
    {
        // Tenths are cut, not rounded: 2.75 seconds give 2750 ms, then 750 / 100 = 7, so "2.7s".
        const auto milliseconds = static_cast<std::int64_t> (seconds * 1000.0);
        const auto tenths = std::llabs ((milliseconds % 1000) / 100);
        std::snprintf (text, sizeof text, "%s%lld.%llds", sign, secs, tenths);
    }
    return juce::String (text);
}

//==============================================================================
int FPrintF (std::FILE* file, const char* format, ...)
{
    if (file == nullptr || format == nullptr)
        return -1;
    va_list args;
    va_start (args, format);
    const int count = std::vfprintf (file, format, args);
    va_end (args);
    return count;
}

namespace
{
// The shared body of the buffer forms, which own args and end it. As with any printf, the decimal
// point of %f follows the process locale here.
int formatInto (char* buffer, std::size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0 || format == nullptr)
        return -1;
    const int count = std::vsnprintf (buffer, size, format, args);
    if (count < 0)
    {
        buffer[0] = 0;
        return -1;
    }
    // vsnprintf returns the length the full text would have had. For a cut text the stored count
    // is returned instead, so that SPrintF never moves its cursor past the 0 byte.
    return static_cast<std::size_t> (count) < size ? count : static_cast<int> (size - 1);
}
} // namespace

int SPrintFBuf (char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int count = formatInto (buffer, size, format, args);
    va_end (args);
    return count;
}

int SPrintF (char*& cursor, std::size_t room, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int count = formatInto (cursor, room, format, args);
    va_end (args);
    // An error returns -1 and must not move the cursor backwards.
    if (count > 0)
        cursor += count;
    return count;
}
} // namespace Corvantix
