#pragma once

#include <cstddef>
#include <string>
#include <vector>

/*  The foundation's text helpers for byte strings (ASCII or UTF-8), wide
    strings (one 4-byte character per element) and 0-terminated arrays.

    Case folding changes the ASCII letters only, whatever the process locale:
    a byte from 128 up, or a wide character above 'z', folds to itself, so
    the UTF-8 of an accented capital and small letter stay different. White
    space is the space and the control codes 9 to 13; nothing from 128 up.

    All functions work on caller-owned data and may run on any thread. The
    random texts draw from the process-wide generator (RandomDouble01), which
    is locked, so they too may be called from several threads. */
namespace Corvantix
{
//==============================================================================
// Case folding of one character (ASCII letters only).

inline char CharToLower (char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c + ('a' - 'A')) : c; }
inline char CharToUpper (char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char> (c - ('a' - 'A')) : c; }
inline wchar_t WCharToLower (wchar_t c) noexcept { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t> (c + (L'a' - L'A')) : c; }
inline wchar_t WCharToUpper (wchar_t c) noexcept { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t> (c - (L'a' - L'A')) : c; }

/** White space of the trims: space, TAB, LF, VT, FF and CR. */
inline bool IsWhiteSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
inline bool IsWhiteSpaceW (wchar_t c) noexcept { return c == L' ' || (c >= 9 && c <= 13); }

//==============================================================================
// Comparison, with case folding. The 0-terminated forms order like
// strncasecmp; the string forms give 0 for equal and otherwise a code.

/** For i below n: when b[i] ends b, the result is folded a[i] (0 when a ends
    too); when the folded bytes differ, folded a[i] minus folded b[i] (bytes
    as unsigned). 0 when n bytes matched or n is 0. Null counts as empty. */
int CStrNCompareNoCase (const char* a, const char* b, std::size_t n);
int WCStrNCompareNoCase (const wchar_t* a, const wchar_t* b, std::size_t n);

/** -1 when the lengths differ, 0 when equal, otherwise the 1-based index of
    the first differing character. */
int StrCompareNoCase (const std::string& a, const std::string& b);
int WStrCompareNoCase (const std::wstring& a, const std::wstring& b);

/** -1 when either string is shorter than n, 0 when n is 0 or the first n
    characters are equal, otherwise the 1-based index of the first
    difference. */
int StrCompareNoCaseN (const std::string& a, const std::string& b, std::size_t n);
int WStrCompareNoCaseN (const std::wstring& a, const std::wstring& b, std::size_t n);

//==============================================================================
// Case conversion (new strings; the input is not changed).

std::string StrToLowerCopy (const std::string& text);
std::string StrToUpperCopy (const std::string& text);
std::wstring WStrToLowerCopy (const std::wstring& text);
std::wstring WStrToUpperCopy (const std::wstring& text);

//==============================================================================
// Search and tests (exact, case-sensitive). Positions are character indices;
// not found is std::string::npos.

/** An empty substring always occurs. */
bool StrContains (const std::string& text, const std::string& part);
std::size_t StrFind (const std::string& text, const std::string& part, std::size_t start = 0);
/** An empty prefix always matches; a longer one never does. */
bool StrStartsWith (const std::string& text, const std::string& prefix);
bool WStrStartsWith (const std::wstring& text, const std::wstring& prefix);
bool StrEndsWith (const std::string& text, const std::string& suffix);
bool WStrEndsWith (const std::wstring& text, const std::wstring& suffix);
/** True when every character of text occurs in set (true for empty text). */
bool StrConsistsOf (const std::string& text, const std::string& set);

//==============================================================================
// Replacement

/** Replaces every from byte by to in the writable 0-terminated text; returns
    the text's length afterwards (so replacing by 0 cuts the text at the first
    occurrence). Null text gives 0. */
int CStrReplaceChar (char* text, char from, char to);
std::string StrReplaceCharCopy (const std::string& text, char from, char to);
std::wstring WStrReplaceCharCopy (const std::wstring& text, wchar_t from, wchar_t to);

/** Replaces the first occurrence of what; 1, or 0 when there is none. An
    empty what occurs at position 0, so with is inserted at the front. */
int StrReplaceFirst (std::string& text, const std::string& what, const std::string& with);

/** Replaces every occurrence of what, continuing after each inserted text
    (never searching it again); returns the count. An empty what changes
    nothing and gives 0. */
int StrReplaceAll (std::string& text, const std::string& what, const std::string& with);

//==============================================================================
// Trimming. In place (returning the string) or as a copy. The Char forms
// remove a run of one character compared with case folding ('x' also removes
// 'X'); the Any forms remove characters of a set, compared exactly. Both-end
// forms trim the left end first.

std::string& StrTrimLeft (std::string& text);
std::string& StrTrimRight (std::string& text);
std::string& StrTrim (std::string& text);
std::string StrTrimLeftCopy (const std::string& text);
std::string StrTrimRightCopy (const std::string& text);
std::string StrTrimCopy (const std::string& text);

std::wstring& WStrTrimLeft (std::wstring& text);
std::wstring& WStrTrimRight (std::wstring& text);
std::wstring& WStrTrim (std::wstring& text);
std::wstring WStrTrimLeftCopy (const std::wstring& text);
std::wstring WStrTrimRightCopy (const std::wstring& text);
std::wstring WStrTrimCopy (const std::wstring& text);

std::string& StrTrimLeftChar (std::string& text, char c);
std::string& StrTrimRightChar (std::string& text, char c);
std::string StrTrimLeftCharCopy (const std::string& text, char c);
std::string StrTrimRightCharCopy (const std::string& text, char c);
std::wstring& WStrTrimLeftChar (std::wstring& text, wchar_t c);
std::wstring& WStrTrimRightChar (std::wstring& text, wchar_t c);
std::wstring WStrTrimLeftCharCopy (const std::wstring& text, wchar_t c);
std::wstring WStrTrimRightCharCopy (const std::wstring& text, wchar_t c);

std::string& StrTrimLeftAny (std::string& text, const std::string& set);
std::string& StrTrimRightAny (std::string& text, const std::string& set);
std::string& StrTrimAny (std::string& text, const std::string& set);
std::string StrTrimLeftAnyCopy (const std::string& text, const std::string& set);
std::string StrTrimRightAnyCopy (const std::string& text, const std::string& set);
std::string StrTrimAnyCopy (const std::string& text, const std::string& set);
std::wstring& WStrTrimLeftAny (std::wstring& text, const std::wstring& set);
std::wstring& WStrTrimRightAny (std::wstring& text, const std::wstring& set);
std::wstring& WStrTrimAny (std::wstring& text, const std::wstring& set);

//==============================================================================
// Padding: fill characters up to width, at the front (Left) or the end
// (Right); a text of width or more stays as it is.

std::string& StrPadLeft (std::string& text, int width, char fill);
std::string& StrPadRight (std::string& text, int width, char fill);
std::string StrPadLeftCopy (const std::string& text, int width, char fill);
std::string StrPadRightCopy (const std::string& text, int width, char fill);

//==============================================================================
// Tokenising a writable 0-terminated text in place; the cursor is the
// caller's pointer to the current position.

/** strsep: returns the token at the cursor. A delimiter byte after it is
    overwritten by 0 and the cursor moves past it; at the end of the text the
    cursor becomes null. A null cursor returns null. Consecutive delimiters
    give empty tokens. */
char* StrSep (char** cursor, const char* delimiters);

/** As StrSep with one delimiter that does not count between quote bytes:
    any quote byte toggles the quoted state, whichever opened it. The quote
    bytes stay in the token. quotes may be null or empty. */
char* StrSepQuoted (char** cursor, char delimiter, const char* quotes);

//==============================================================================
// Splitting: pieces between separators, each with CR, LF and TAB removed from
// both ends (spaces stay), appended to pieces unless empty and skipEmpty.
// Returns the number appended. An empty text gives one empty piece.

int StrSplit (const std::string& text, char separator, std::vector<std::string>& pieces, bool skipEmpty);
int WStrSplit (const std::wstring& text, wchar_t separator, std::vector<std::wstring>& pieces, bool skipEmpty);

//==============================================================================
// Random texts of the characters "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ".

std::string RandomString (int count);
std::wstring RandomWString (int count);
/** Writes count characters and a 0 byte (buffer holds count + 1 bytes). */
void RandomChars (char* buffer, int count);
}
