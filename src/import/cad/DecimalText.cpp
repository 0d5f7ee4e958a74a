/*
 * Reads decimal numbers from text without regard to the locale. ScanNumber takes the longest
 * number at the start and tells where it stopped; ParseReal builds on it and demands that nothing
 * but blanks surrounds the number. ParseInteger has its own digit loop and keeps to the range of
 * int, and WithoutDecimalPoint rewrites a number as text only, so that no digit is rounded. The
 * three reading methods set value only on success.
 */
#include "import/cad/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

bool startsWithWord (const char* p, const char* end, const char* word) noexcept
{
    const size_t n = std::strlen (word);
    if ((size_t) (end - p) < n)
        return false;
    // Setting bit 0x20 turns ASCII capitals into small letters, so word has to be given in small
    // letters.
    for (size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != word[i])
            return false;
    return true;
}
}

DecimalText::Scan DecimalText::ScanNumber (const char* begin, const char* end, double& value, const char** stop) noexcept
{
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    // Looked for after the sign, so "-inf" is found too. Without this test such words would have
    // no digits and be reported as none, which a caller may pass over.
    if (startsWithWord (p, end, "nan") || startsWithWord (p, end, "inf"))
        return Scan::notFinite;

    const char* mantissa = p;
    // Counts the digits on both sides of the point: ".5" and "5." are numbers, "." and "-" alone
    // are not.
    int digits = 0;
    while (p < end && isDigit (*p))
        ++p, ++digits;
    if (p < end && *p == '.')
    {
        ++p;
        while (p < end && isDigit (*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return Scan::none;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        const char* e = p + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        // The exponent belongs to the number only with a digit in it: "2e+" is read as 2 and the
        // scan stops at the 'e'.
        if (e < end && isDigit (*e))
        {
            while (e < end && isDigit (*e))
                ++e;
            p = e;
        }
    }

    // from_chars takes no '+' and never looks at the locale.
    double v = 0.0;
    const auto r = std::from_chars (mantissa, p, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
    {
        // Below the smallest double the value is 0; above the largest it has none.
        bool tiny = false;
        // The sign after the 'e' tells the two cases apart: "1e-400" becomes 0, "1e400" is not
        // finite. q[1] lies inside the number, as p passes an 'e' only when a digit follows.
        for (const char* q = mantissa; q < p; ++q)
            if (*q == 'e' || *q == 'E')
                tiny = q[1] == '-';
        if (! tiny)
            return Scan::notFinite;
        v = 0.0;
    }
    else if (r.ec != std::errc() || r.ptr != p || ! std::isfinite (v))
        return Scan::notFinite;
    value = negative ? -v : v;
    if (stop != nullptr)
        *stop = p;
    return Scan::number;
}

bool DecimalText::ParseReal (const std::string& text, double& value) noexcept
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isBlank (*p))
        ++p;
    while (end > p && isBlank (end[-1]))
        --end;
    if (p == end)
        return false;
    // The scan stops at the first character that does not belong; all must.
    double v = 0.0;
    const char* stop = nullptr;
    // "12.5mm" fails here because the scan stops at the 'm', and "1 2" because it stops at the
    // inner blank.
    if (ScanNumber (p, end, v, &stop) != Scan::number || stop != end)
        return false;
    value = v;
    return true;
}

bool DecimalText::ParseInteger (const std::string& text, long long& value) noexcept
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isBlank (*p))
        ++p;
    while (end > p && isBlank (end[-1]))
        --end;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // Catches an empty text as well as a sign with nothing behind it.
    if (p == end)
        return false;
    long long v = 0;
    for (; p < end; ++p)
    {
        if (! isDigit (*p))
            return false;
        v = v * 10 + (*p - '0');
        // One more than the largest int is let through, since -2147483648 needs it; the check
        // after the sign refuses it for positive numbers. Returning early also keeps v from
        // overflowing on long digit strings.
        if (v > (long long) std::numeric_limits<int>::max() + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = v;
    return true;
}

std::string DecimalText::WithoutDecimalPoint (const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isBlank (*p))
        ++p;
    std::string r;
    if (p < end && (*p == '+' || *p == '-'))
    {
        if (*p == '-')
            r.push_back ('-');
        ++p;
    }
    // For "-0012.50e3" digits becomes "001250" and exponent -2 + 3 = 1, which gives "-1250e1". The
    // input is not checked: a text without digits gives "0e0".
    std::string digits;
    long long exponent = 0;
    bool fraction = false;
    for (; p < end && (isDigit (*p) || *p == '.'); ++p)
    {
        if (*p == '.')
            fraction = true;
        else
        {
            digits.push_back (*p);
            if (fraction)
                --exponent;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long long e = 0;
        for (; p < end && isDigit (*p); ++p)
            if (e < 100000000)
                e = e * 10 + (*p - '0');
        exponent += negative ? -e : e;
    }
    // Leading zeros go, but zeros at the end stay, as the exponent has counted them: "0.50" gives
    // "50e-2". If only zeros are left, a single one stands for them.
    const size_t first = digits.find_first_not_of ('0');
    r += first == std::string::npos ? std::string ("0") : digits.substr (first);
    r += 'e';
    r += std::to_string (exponent);
    return r;
}
