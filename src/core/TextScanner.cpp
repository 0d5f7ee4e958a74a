/*
 * Reads tokens off the front of a string the caller owns: on success the token is erased from
 * text, so calls can be chained to parse a line from left to right. On failure the token stays,
 * but except in ScanChar the left trim has already been applied.
 */
#include "core/TextScanner.h"

#include "core/NumberUtils.h"
#include "core/StringUtils.h"

#include <limits>

namespace Corvantix
{
namespace
{
// Explicit ranges keep these tests independent of the locale and of the sign of char.
inline bool isAsciiLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// The shared quote reader: opening is the set of quotes that may open, and
// closesAny says whether any of them closes or only the opening one.
bool scanQuotedText (std::string& text, std::string& content, const char* opening, bool closesAny)
{
    StrTrimLeft (text);
    if (text.size() < 2)
        return false;

    const std::string quotes (opening);
    const char open = text[0];
    if (quotes.find (open) == std::string::npos)
        return false;

    // For 'ab"c' in single quotes, ScanQuoted yields ab"c, while ScanQuotedAny stops at the double
    // quote, yields ab and leaves c' in text.
    const std::size_t close = closesAny ? text.find_first_of (quotes, 1) : text.find (open, 1);
    if (close == std::string::npos)
        return false;

    // An empty pair of quotes has close at 1, so content becomes empty and the scan still
    // succeeds.
    content.assign (text, 1, close - 1);
    text.erase (0, close + 1);
    return true;
}
} // namespace

bool ScanChar (std::string& text, char c)
{
    // No trimming here: a space before c makes the scan fail.
    if (text.empty() || text[0] != c)
        return false;
    text.erase (0, 1);
    return true;
}

bool ScanIdentifier (std::string& text, std::string& identifier)
{
    StrTrimLeft (text);
    // A dot is accepted only as the first character and '|' only after it, so ".a.b" yields ".a"
    // and leaves ".b".
    if (text.empty() || ! (isAsciiLetter (text[0]) || text[0] == '_' || text[0] == '.'))
        return false;

    std::size_t length = 1;
    while (length < text.size())
    {
        const char c = text[length];
        if (! (isAsciiLetter (c) || isAsciiDigit (c) || c == '_' || c == '|'))
            break;
        ++length;
    }
    identifier.assign (text, 0, length);
    text.erase (0, length);
    return true;
}

bool ScanQuoted (std::string& text, std::string& content)
{
    return scanQuotedText (text, content, "'\"`", false);
}

bool ScanQuotedAny (std::string& text, std::string& content)
{
    return scanQuotedText (text, content, "'\"", true);
}

bool ScanNumber (std::string& text, double& value)
{
    StrTrimLeft (text);
    // Set before any return, so a failed scan leaves NaN in value and not an earlier number.
    value = std::numeric_limits<double>::quiet_NaN();
    if (text.empty())
        return false;

    const char* const start = text.c_str();
    const char* end = start;
    const double read = StrToDouble (start, &end);
    if (end == start)
        return false;
    value = read;
    text.erase (0, static_cast<std::size_t> (end - start));
    return true;
}
} // namespace Corvantix
