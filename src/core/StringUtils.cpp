/*
 * Compares, searches, replaces, trims, pads, tokenises, splits and generates text for byte and
 * wide strings. Where both kinds share a template, the overloaded foldChar and isWhite select the
 * character rule, and the public functions are thin calls into it. In-place trims and pads change
 * the caller's string and return it; their Copy forms run the same code on a local copy, so both
 * give the same text. The tokenisers instead write into the caller's array and keep their progress
 * in the caller's cursor.
 */
#include "core/StringUtils.h"

#include "core/Random.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Corvantix
{
namespace
{
inline char foldChar (char c) noexcept { return CharToLower (c); }
inline wchar_t foldChar (wchar_t c) noexcept { return WCharToLower (c); }

inline bool isWhite (char c) noexcept { return IsWhiteSpace (c); }
inline bool isWhite (wchar_t c) noexcept { return IsWhiteSpaceW (c); }

// Order value of a character as the 0-terminated comparisons see it: bytes
// unsigned, wide characters as their 32-bit value.
inline std::int64_t orderValue (char c) noexcept { return static_cast<unsigned char> (c); }
// The 64-bit result lets two 32-bit values be subtracted without wrapping.
inline std::int64_t orderValue (wchar_t c) noexcept { return static_cast<std::uint32_t> (c); }

// Walks both texts in step and stops at the first end or difference, so neither is read past its
// 0. When a ends first, its 0 differs from b's character and the result is negative: "ab" against
// "abc" gives 0 - 99 = -99.
template <typename CharType>
int compareTerminated (const CharType* a, const CharType* b, std::size_t n)
{
    static const CharType emptyText[1] = { 0 };
    if (a == nullptr)
        a = emptyText;
    if (b == nullptr)
        b = emptyText;

    for (std::size_t i = 0; i < n; ++i)
    {
        const std::int64_t fa = orderValue (foldChar (a[i]));
        // b has ended, so the result is a's folded value, or 0 when a ends here too. The cap keeps
        // large wide values within int.
        if (b[i] == 0)
            return static_cast<int> (std::min<std::int64_t> (fa, std::numeric_limits<int>::max()));
        const std::int64_t fb = orderValue (foldChar (b[i]));
        if (fa != fb)
        {
            const std::int64_t difference = fa - fb;
            // Clamped because a wide difference may not fit an int, and a plain cast could flip
            // its sign. "B" against "a" gives 98 - 97 = 1.
            return static_cast<int> (std::clamp<std::int64_t> (difference, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max()));
        }
    }
    return 0;
}

// 0 when the first n characters are equal after folding, else the 1-based
// index of the first difference.
template <typename StringType>
int firstDifference (const StringType& a, const StringType& b, std::size_t n)
{
    // No size is checked here: the callers make sure that both strings hold n characters. Counting
    // from 1 keeps a difference in the first character apart from 0 for equal, so "abc" against
    // "aXc" gives 2.
    for (std::size_t i = 0; i < n; ++i)
        if (foldChar (a[i]) != foldChar (b[i]))
            return static_cast<int> (std::min<std::size_t> (i + 1, std::numeric_limits<int>::max()));
    return 0;
}

// Maps each character on its own, so the length stays the same and the bytes of multi-byte UTF-8
// characters pass through unchanged.
template <typename StringType>
StringType foldedCopy (const StringType& text, bool upper)
{
    StringType copy (text);
    for (auto& c : copy)
    {
        if constexpr (sizeof (c) == 1)
            c = upper ? CharToUpper (c) : CharToLower (c);
        else
            c = upper ? WCharToUpper (c) : WCharToLower (c);
    }
    return copy;
}

// Measures the whole run before erasing it, so the remaining text moves only once. A text of
// nothing but removable characters becomes empty.
template <typename StringType, typename Predicate>
StringType& trimLeftWhile (StringType& text, Predicate remove)
{
    std::size_t first = 0;
    while (first < text.size() && remove (text[first]))
        ++first;
    text.erase (0, first);
    return text;
}

template <typename StringType, typename Predicate>
StringType& trimRightWhile (StringType& text, Predicate remove)
{
    // end is one past the last kept character. Testing end > 0 first keeps end - 1 from wrapping
    // on an empty or fully removed text.
    std::size_t end = text.size();
    while (end > 0 && remove (text[end - 1]))
        --end;
    text.erase (end);
    return text;
}

// An overloaded function name cannot be deduced as the Predicate type, so this object carries the
// choice of isWhite.
template <typename CharType>
struct IsWhite
{
    bool operator() (CharType c) const noexcept { return isWhite (c); }
};

// folded must hold an already folded character, since only the tested one is folded here; a
// capital 'X' in it would match nothing.
template <typename CharType>
struct IsFoldedEqual
{
    CharType folded;
    bool operator() (CharType c) const noexcept { return foldChar (c) == folded; }
};

// Holds a reference, so it must not outlive the caller's set. An empty set matches nothing and the
// trim leaves the text as it was.
template <typename StringType>
struct IsInSet
{
    const StringType& set;
    bool operator() (typename StringType::value_type c) const noexcept { return set.find (c) != StringType::npos; }
};

// Width counts string elements, so a two-byte UTF-8 letter counts as two. Padding "42" on the left
// to width 5 with '0' inserts 5 - 2 = 3 characters and gives "00042".
template <typename StringType>
StringType& padText (StringType& text, int width, typename StringType::value_type fill, bool left)
{
    // The sign is tested before the cast, which would turn a negative width into a huge size.
    if (width > 0 && text.size() < static_cast<std::size_t> (width))
    {
        const std::size_t count = static_cast<std::size_t> (width) - text.size();
        if (left)
            text.insert (0, count, fill);
        else
            text.append (count, fill);
    }
    return text;
}

// Trims each piece by moving two indices and copies only what is left. With ',' the text "a,\t,b"
// gives "a", "" and "b", or just "a" and "b" when skipEmpty is set. text must not be an element of
// pieces, because appending may move the elements.
template <typename StringType>
int splitText (const StringType& text, typename StringType::value_type separator,
               std::vector<StringType>& pieces, bool skipEmpty)
{
    using CharType = typename StringType::value_type;
    auto isSplitTrim = [] (CharType c) { return c == '\r' || c == '\n' || c == '\t'; };

    int count = 0;
    std::size_t position = 0;
    for (;;)
    {
        const std::size_t found = text.find (separator, position);
        std::size_t first = position;
        std::size_t last = found == StringType::npos ? text.size() : found;
        while (first < last && isSplitTrim (text[first]))
            ++first;
        while (last > first && isSplitTrim (text[last - 1]))
            --last;
        // Emptiness is judged after the trim, so a lone TAB counts as empty but a lone space does
        // not.
        if (last > first || ! skipEmpty)
        {
            pieces.emplace_back (text, first, last - first);
            ++count;
        }
        // Tested after the piece is stored, so the text behind the last separator is kept; "a,"
        // ends with an empty piece unless skipEmpty is set.
        if (found == StringType::npos)
            return count;
        position = found + 1;
    }
}

constexpr char randomAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Must equal the length of randomAlphabet without its terminating 0, so that the remainder is a
// valid index into it.
constexpr unsigned int randomAlphabetSize = 36;

char randomCharacter()
{
    // The remainder picks the character: a drawn value of 46 gives 46 % 36 = 10, which is 'A'.
    const auto drawn = static_cast<unsigned int> (RandomDouble01() * 16777215.0);
    return randomAlphabet[drawn % randomAlphabetSize];
}
} // namespace

//==============================================================================
int CStrNCompareNoCase (const char* a, const char* b, std::size_t n) { return compareTerminated (a, b, n); }
int WCStrNCompareNoCase (const wchar_t* a, const wchar_t* b, std::size_t n) { return compareTerminated (a, b, n); }

// The result tells equal from different but gives no sort order: "a" against "b" and "b" against
// "a" both give 1.
int StrCompareNoCase (const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return -1;
    return firstDifference (a, b, a.size());
}

int WStrCompareNoCase (const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return -1;
    return firstDifference (a, b, a.size());
}

int StrCompareNoCaseN (const std::string& a, const std::string& b, std::size_t n)
{
    // Keeps firstDifference within both strings. Two equal texts "ab" with n = 3 therefore give
    // -1, not 0.
    if (a.size() < n || b.size() < n)
        return -1;
    return firstDifference (a, b, n);
}

int WStrCompareNoCaseN (const std::wstring& a, const std::wstring& b, std::size_t n)
{
    if (a.size() < n || b.size() < n)
        return -1;
    return firstDifference (a, b, n);
}

//==============================================================================
std::string StrToLowerCopy (const std::string& text) { return foldedCopy (text, false); }
std::string StrToUpperCopy (const std::string& text) { return foldedCopy (text, true); }
std::wstring WStrToLowerCopy (const std::wstring& text) { return foldedCopy (text, false); }
std::wstring WStrToUpperCopy (const std::wstring& text) { return foldedCopy (text, true); }

//==============================================================================
bool StrContains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

std::size_t StrFind (const std::string& text, const std::string& part, std::size_t start)
{
    return text.find (part, start);
}

bool StrStartsWith (const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare (0, prefix.size(), prefix) == 0;
}

bool WStrStartsWith (const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && text.compare (0, prefix.size(), prefix) == 0;
}

bool StrEndsWith (const std::string& text, const std::string& suffix)
{
    // The size test must come first: for a longer suffix the subtraction would wrap and compare
    // would throw std::out_of_range.
    return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WStrEndsWith (const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StrConsistsOf (const std::string& text, const std::string& set)
{
    return text.find_first_not_of (set) == std::string::npos;
}

//==============================================================================
int CStrReplaceChar (char* text, char from, char to)
{
    if (text == nullptr)
        return 0;
    char* p = text;
    for (; *p != 0; ++p)
    {
        if (*p == from)
        {
            *p = to;
            // Leaving here keeps p on the new end, so cutting "a;b" at ';' returns 1. Going on
            // would step over the 0 into the old rest of the text.
            if (to == 0)
                break;
        }
    }
    return static_cast<int> (p - text);
}

// The length never changes, even when to is 0: a std::string holds embedded 0 bytes, whereas
// CStrReplaceChar cuts the text there.
std::string StrReplaceCharCopy (const std::string& text, char from, char to)
{
    std::string copy (text);
    std::replace (copy.begin(), copy.end(), from, to);
    return copy;
}

std::wstring WStrReplaceCharCopy (const std::wstring& text, wchar_t from, wchar_t to)
{
    std::wstring copy (text);
    std::replace (copy.begin(), copy.end(), from, to);
    return copy;
}

int StrReplaceFirst (std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t found = text.find (what);
    if (found == std::string::npos)
        return 0;
    text.replace (found, what.size(), with);
    return 1;
}

int StrReplaceAll (std::string& text, const std::string& what, const std::string& with)
{
    // An empty what is found at every position, so the loop below would never end.
    if (what.empty())
        return 0;
    int count = 0;
    std::size_t position = 0;
    while ((position = text.find (what, position)) != std::string::npos)
    {
        text.replace (position, what.size(), with);
        // Stepping over the inserted text lets the loop end even when with contains what: "a" to
        // "aa" in "aba" gives "aabaa" and a count of 2.
        position += with.size();
        ++count;
    }
    return count;
}

//==============================================================================
std::string& StrTrimLeft (std::string& text) { return trimLeftWhile (text, IsWhite<char>()); }
std::string& StrTrimRight (std::string& text) { return trimRightWhile (text, IsWhite<char>()); }
std::string& StrTrim (std::string& text) { return StrTrimRight (StrTrimLeft (text)); }
// The in-place form returns a reference to the local copy, so the Copy forms must return by value;
// a reference would dangle.
std::string StrTrimLeftCopy (const std::string& text) { std::string copy (text); return StrTrimLeft (copy); }
std::string StrTrimRightCopy (const std::string& text) { std::string copy (text); return StrTrimRight (copy); }
std::string StrTrimCopy (const std::string& text) { std::string copy (text); return StrTrim (copy); }

std::wstring& WStrTrimLeft (std::wstring& text) { return trimLeftWhile (text, IsWhite<wchar_t>()); }
std::wstring& WStrTrimRight (std::wstring& text) { return trimRightWhile (text, IsWhite<wchar_t>()); }
std::wstring& WStrTrim (std::wstring& text) { return WStrTrimRight (WStrTrimLeft (text)); }
std::wstring WStrTrimLeftCopy (const std::wstring& text) { std::wstring copy (text); return WStrTrimLeft (copy); }
std::wstring WStrTrimRightCopy (const std::wstring& text) { std::wstring copy (text); return WStrTrimRight (copy); }
std::wstring WStrTrimCopy (const std::wstring& text) { std::wstring copy (text); return WStrTrim (copy); }

// Folds c once, as IsFoldedEqual requires: trimming 'X' from "xXab" leaves "ab".
std::string& StrTrimLeftChar (std::string& text, char c) { return trimLeftWhile (text, IsFoldedEqual<char> { foldChar (c) }); }
std::string& StrTrimRightChar (std::string& text, char c) { return trimRightWhile (text, IsFoldedEqual<char> { foldChar (c) }); }
std::string StrTrimLeftCharCopy (const std::string& text, char c) { std::string copy (text); return StrTrimLeftChar (copy, c); }
std::string StrTrimRightCharCopy (const std::string& text, char c) { std::string copy (text); return StrTrimRightChar (copy, c); }

std::wstring& WStrTrimLeftChar (std::wstring& text, wchar_t c) { return trimLeftWhile (text, IsFoldedEqual<wchar_t> { foldChar (c) }); }
std::wstring& WStrTrimRightChar (std::wstring& text, wchar_t c) { return trimRightWhile (text, IsFoldedEqual<wchar_t> { foldChar (c) }); }
std::wstring WStrTrimLeftCharCopy (const std::wstring& text, wchar_t c) { std::wstring copy (text); return WStrTrimLeftChar (copy, c); }
std::wstring WStrTrimRightCharCopy (const std::wstring& text, wchar_t c) { std::wstring copy (text); return WStrTrimRightChar (copy, c); }

// The set is matched byte by byte, so a multi-byte UTF-8 character in it would have each of its
// bytes removed on its own.
std::string& StrTrimLeftAny (std::string& text, const std::string& set) { return trimLeftWhile (text, IsInSet<std::string> { set }); }
std::string& StrTrimRightAny (std::string& text, const std::string& set) { return trimRightWhile (text, IsInSet<std::string> { set }); }
std::string& StrTrimAny (std::string& text, const std::string& set) { return StrTrimRightAny (StrTrimLeftAny (text, set), set); }
std::string StrTrimLeftAnyCopy (const std::string& text, const std::string& set) { std::string copy (text); return StrTrimLeftAny (copy, set); }
std::string StrTrimRightAnyCopy (const std::string& text, const std::string& set) { std::string copy (text); return StrTrimRightAny (copy, set); }
std::string StrTrimAnyCopy (const std::string& text, const std::string& set) { std::string copy (text); return StrTrimAny (copy, set); }

std::wstring& WStrTrimLeftAny (std::wstring& text, const std::wstring& set) { return trimLeftWhile (text, IsInSet<std::wstring> { set }); }
std::wstring& WStrTrimRightAny (std::wstring& text, const std::wstring& set) { return trimRightWhile (text, IsInSet<std::wstring> { set }); }
std::wstring& WStrTrimAny (std::wstring& text, const std::wstring& set) { return WStrTrimRightAny (WStrTrimLeftAny (text, set), set); }

//==============================================================================
std::string& StrPadLeft (std::string& text, int width, char fill) { return padText (text, width, fill, true); }
std::string& StrPadRight (std::string& text, int width, char fill) { return padText (text, width, fill, false); }
std::string StrPadLeftCopy (const std::string& text, int width, char fill) { std::string copy (text); return StrPadLeft (copy, width, fill); }
std::string StrPadRightCopy (const std::string& text, int width, char fill) { std::string copy (text); return StrPadRight (copy, width, fill); }

//==============================================================================
char* StrSep (char** cursor, const char* delimiters)
{
    // The cursor becomes null with the last token, so a caller can loop until null is returned.
    if (cursor == nullptr || *cursor == nullptr)
        return nullptr;
    // The token points into the caller's text and lives as long as that does. With ',' the text
    // "a,,b" gives "a", "" and "b", then null.
    char* const token = *cursor;
    const char* set = delimiters != nullptr ? delimiters : "";
    for (char* p = token; *p != 0; ++p)
    {
        if (std::strchr (set, *p) != nullptr)
        {
            *p = 0;
            *cursor = p + 1;
            return token;
        }
    }
    *cursor = nullptr;
    return token;
}

char* StrSepQuoted (char** cursor, char delimiter, const char* quotes)
{
    if (cursor == nullptr || *cursor == nullptr)
        return nullptr;
    char* const token = *cursor;
    const char* quoteSet = quotes != nullptr ? quotes : "";
    // Can start afresh for each token, because a cut happens only outside quotes. An unclosed
    // quote makes the rest of the text one token.
    bool insideQuotes = false;
    for (char* p = token; *p != 0; ++p)
    {
        // Quotes are tested first, so a byte that is both quote and delimiter only toggles the
        // state. With ',' and '"' the text a",",b gives a"," and then b.
        if (std::strchr (quoteSet, *p) != nullptr)
            insideQuotes = ! insideQuotes;
        else if (*p == delimiter && ! insideQuotes)
        {
            *p = 0;
            *cursor = p + 1;
            return token;
        }
    }
    *cursor = nullptr;
    return token;
}

//==============================================================================
int StrSplit (const std::string& text, char separator, std::vector<std::string>& pieces, bool skipEmpty)
{
    return splitText (text, separator, pieces, skipEmpty);
}

int WStrSplit (const std::wstring& text, wchar_t separator, std::vector<std::wstring>& pieces, bool skipEmpty)
{
    return splitText (text, separator, pieces, skipEmpty);
}

//==============================================================================
std::string RandomString (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back (randomCharacter());
    return text;
}

std::wstring RandomWString (int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text.push_back (static_cast<wchar_t> (randomCharacter()));
    return text;
}

void RandomChars (char* buffer, int count)
{
    if (buffer == nullptr)
        return;
    int i = 0;
    for (; i < count; ++i)
        buffer[i] = randomCharacter();
    // i is now where the text ends. With a count of 0 or less that is buffer[0], so even then the
    // buffer needs room for one byte.
    buffer[i] = 0;
}
} // namespace Corvantix
