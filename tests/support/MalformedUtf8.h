#pragma once

#include <string>
#include <vector>

/** Byte strings that are not well-formed UTF-8, after ASCII text (and most
    before it), with
    the text a checked conversion makes of them (U+FFFD written as its UTF-8
    bytes). Shared by the tests of every place where outside bytes become text. */
namespace MalformedUtf8
{
struct Case
{
    const char* what;
    std::string bytes;
    std::string checked;
};

inline const std::string replacement = "\xEF\xBF\xBD";

inline std::vector<Case> Cases()
{
    const auto& r = replacement;
    return {
        { "lone continuation bytes", "a\x92\x92\x92\x92z", "a" + r + r + r + r + "z" },
        { "lead byte before an ASCII byte", "a\xC8\xCEz", "a" + r + r + "z" },
        { "lead byte cut off by the end", "ab\xE2\x82", "ab" + r + r },
        { "four-byte lead before ASCII", "a\x9F\x9F\x9F\x9F" "0", "a" + r + r + r + r + "0" },
        { "overlong slash", "a\xC0\xAFz", "a" + r + r + "z" },
        { "overlong three-byte zero", "a\xE0\x80\x80z", "a" + r + r + r + "z" },
        { "overlong four-byte", "a\xF0\x82\x82\xACz", "a" + r + r + r + r + "z" },
        { "lone high surrogate", "a\xED\xA0\x80z", "a" + r + "z" },
        { "lone low surrogate", "a\xED\xBF\xBFz", "a" + r + "z" },
        { "surrogate pair in six bytes", "a\xED\xA0\xBD\xED\xB8\x80z", "a" + r + r + "z" },
        { "first value above U+10FFFF", "a\xF4\x90\x80\x80z", "a" + r + "z" },
        { "five-byte form", "a\xF8\x88\x80\x80\x80z", "a" + r + "z" },
        { "six-byte form", "a\xFD\xBF\xBF\xBF\xBF\xBFz", "a" + r + "z" },
        { "six-byte lead cut off by the end", "a\xFC\x84\x80", "a" + r + r + r },
        { "bytes FE and FF", "a\xFE\xFFz", "a" + r + r + "z" },
        { "two-byte leads at the end", "a\xC8\xCE", "a" + r + r },
        { "four-byte lead at the end", "ab\xF0", "ab" + r },
        { "six-byte lead at the end", "abc\xFC", "abc" + r },
    };
}
} // namespace MalformedUtf8
