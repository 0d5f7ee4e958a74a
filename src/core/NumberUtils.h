#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace juce
{
class String;
class RelativeTime;
}

/*  The system's one number syntax and its fixed number formats.

    Every number that goes into or comes out of a G-code line, a profile text
    file or an export is read and written here, so that a program means the
    same thing on every machine: '.' is the decimal point whatever the process
    locale says, and ',' never is one. Nothing in this file reads or changes
    the process locale.

    Reading never throws: a failed read gives false or NaN. Writing reports a
    non-finite value by an empty text (six-decimal form) or "---"
    (fixed-decimals form). */
namespace Corvantix
{
//==============================================================================
// Reading

/** Reads the number at the start of text by the system's number syntax:
    "0b" or "0B" and binary digits (no sign, no blanks, no fraction; only the
    last 32 digits count), or else optional white space, an optional sign and
    a decimal number with optional fraction and exponent, a hexadecimal number
    "0x..." with optional fraction and binary exponent "p", or inf, infinity,
    nan (any case; nan may carry a parenthesised tag).

    Returns NaN when no number starts the text (also for null or empty text).
    When end is given it receives the position just after the number, or text
    itself when none was read. The result is the double nearest to the
    decimal value ('12,5' reads as 12 with the end at the ','). */
double StrToDouble (const char* text, const char** end = nullptr);

/** Null or empty text: value = NaN, false. Otherwise value = StrToDouble of
    the text, true when at least one character was read ("nan" is true). */
bool ParseDoubleC (const char* text, double& value);
/** ParseDoubleC on the string's characters (up to a 0 byte inside it). */
bool ParseDouble (const std::string& text, double& value);
/** ParseDouble of the UTF-8 form of a wide text. */
bool ParseDoubleW (const std::wstring& text, double& value);

/** Decimal 32-bit integer at the start of the text: the first character must
    be '+', '-' or a digit (leading blanks fail); text after the digits is
    ignored. Fails for a lone sign or a value outside the 32-bit range.
    value is left unchanged on failure. */
bool ParseInt (const std::string& text, int& value);
bool ParseIntW (const std::wstring& text, int& value);

/** Hexadecimal when the text starts with '#' or with "0x" (lower-case x),
    otherwise ParseInt. The hexadecimal digits are read like a hex-mode text
    stream reads an unsigned 32-bit value (blanks, sign, a second "0x"
    allowed); the 32 bits go to value unchanged ("#FFFFFFFF" gives -1), a
    remainder without digits gives 0 and a value over 32 bits all bits set.
    Only an empty text fails (or ParseInt's failures). */
bool ParseIntHex (const std::string& text, int& value);
bool ParseIntHexW (const std::wstring& text, int& value);

/** Value of the hexadecimal digits of the text without any check: any other
    character counts as its low four bits; only the last eight digits count. */
unsigned int CStrHexToInt (const char* text);
unsigned int StrHexToInt (const std::string& text);

/** Strict forms for operator input: only "+-0123456789" (and one '.' for the
    double form), a sign only at the front; no blanks, no exponent, no hex.
    Empty text, a lone sign and a lone '.' pass and give 0. Integers beyond
    the 32-bit range clamp to its limits. value is unchanged on failure. */
bool ParseIntStrict (const juce::String& text, int& value);
bool ParseDoubleStrict (const juce::String& text, double& value);

//==============================================================================
// Writing: the six-decimal form of G-code and profile files ("%.6f" in the
// C locale, trailing fraction zeros cut but one fraction digit kept:
// 2.5 -> "2.5", 3 -> "3.0", 0.1234567 -> "0.123457").

/** Writes the six-decimal form to an open file. Returns the number of
    characters written; writes nothing and returns 0 for a non-finite value. */
int FPrintDouble (std::FILE* file, double value);

/** Writes the six-decimal form and a 0 byte into buffer, which holds size
    bytes. Returns the length. A size of 0 or less writes nothing; a non-finite
    value, or a text that does not fit, gives the empty text and 0 (a cut
    number would be a different number). */
int SPrintDoubleBuf (char* buffer, int size, double value);

/** As SPrintDoubleBuf at cursor with room bytes left, then moves cursor to
    the 0 byte so that texts can be appended one after another. */
int SPrintDouble (char*& cursor, int room, double value);

/** Fixed-point text with the given number of decimals (negative counts as 6,
    as a text stream does), rounded like printf in the C locale; "---" for a
    non-finite value. With cutZeros, CutTrailingZerosCopy is applied:
    2.5 with 3 decimals gives "2.500", cut "2.5"; 2 cut gives "2". */
std::string FormatDouble (double value, int decimals, bool cutZeros);
std::wstring FormatDoubleW (double value, int decimals, bool cutZeros);

/** Text without '.' stays; otherwise trailing '0's go and then a trailing
    '.': "12.500" -> "12.5", "12.000" -> "12", "100" stays. */
void CutTrailingZeros (std::string& text);
std::string CutTrailingZerosCopy (const std::string& text);
void WCutTrailingZeros (std::wstring& text);
std::wstring WCutTrailingZerosCopy (const std::wstring& text);

/** Duration text of the program-time displays: "1:02:05" with hours,
    "01:05" with minutes, "5.2s" (tenths truncated) below a minute, "0.0s"
    within a millisecond of zero, a leading '-' when negative. A non-finite
    duration gives "---". */
juce::String FormatDuration (const juce::RelativeTime& duration);

//==============================================================================
// printf-style output. These follow the process locale like printf does, so
// they are for messages, never for numbers of files or G-code (use the forms
// above for those).

/** vfprintf to an open file; returns the platform library's count. */
int FPrintF (std::FILE* file, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 2, 3)))
#endif
    ;

/** printf-style output into buffer of size bytes, cut to fit and always
    0-terminated when size > 0. Returns the number of bytes stored before the
    0 byte, or -1 on a format error. */
int SPrintFBuf (char* buffer, std::size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 3, 4)))
#endif
    ;

/** As above for an array, whose size the compiler knows. */
template <std::size_t N, typename... Args>
int SPrintFBuf (char (&buffer)[N], const char* format, Args... args)
{
    return SPrintFBuf (static_cast<char*> (buffer), N, format, args...);
}

/** printf-style output at cursor with room bytes left (cut to fit, always
    0-terminated when room > 0); when the count is positive the cursor
    advances by it, to the 0 byte. Returns the count stored or -1. */
int SPrintF (char*& cursor, std::size_t room, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 3, 4)))
#endif
    ;
}
