#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace juce
{
class String;
}

/*  Conversions between the three forms in which the system holds text: byte
    strings of UTF-8 (files, paths, the text-command protocol, the C API's
    8-bit functions), wide strings of one code point per 4-byte character
    (file names, settings texts, the C API's wide functions) and juce::String
    (the user interface).

    The conversions between bytes and wide characters take the step that does
    the work as an argument; the system passes Utf8Encode and Utf8Decode, the
    one UTF-8 encoder and decoder of the system (the form of RFC 2279: up to
    six bytes, values up to 0x7FFFFFFF). A character that a step refuses
    becomes '#'; a step that reports a lack of room or of input ends the
    conversion with '~'. All functions are reentrant. */
namespace Corvantix
{
/** An encoder step: writes the bytes of one character to out, at most room
    bytes. Returns the number written (1 to 6), -1 when the character cannot
    be encoded, -2 when room is too small (nothing is written then). */
using Utf8Encoder = int (*) (void* state, char* out, std::uint32_t character, int room);

/** A decoder step: reads one character from in, of which available bytes may
    be read. Returns the number of bytes consumed (1 to 6), -1 for an invalid
    sequence, -2 when the sequence needs more than available bytes. */
using Utf8Decoder = int (*) (void* state, std::uint32_t* character, const char* in, int available);

/** The UTF-8 encoder step. state is not used. Surrogates are encoded like any
    other value; 0x80000000 and above give -1. */
int Utf8Encode (void* state, char* out, std::uint32_t character, int room);

/** The UTF-8 decoder step. state is not used. Overlong forms, stray
    continuation bytes and the lead bytes 0xC0, 0xC1, 0xFE and 0xFF give -1;
    surrogates and values above 0x10FFFF are accepted. Reads the bytes after
    the lead byte one by one and stops at the first that is not a continuation
    byte, so a 0-terminated text is never read past its 0 byte. */
int Utf8Decode (void* state, std::uint32_t* character, const char* in, int available);

//==============================================================================
// Wide to bytes

/** Encodes the 0-terminated wide text into buffer of size bytes (at least 2),
    always 0-terminated. Stops when size - 1 bytes are written; a refused
    character writes '#', a character without room writes '~' and stops.
    Returns the number of bytes before the 0 byte. */
int WideToUtf8Buf (const wchar_t* text, char* buffer, int size, Utf8Encoder encoder = Utf8Encode);

/** Encodes every character of text into out (cleared first); '#' for a
    refused character, '~' and stop on a step's -2. Returns the bytes
    appended. */
int WideArrayToUtf8 (const std::wstring& text, std::string& out, Utf8Encoder encoder = Utf8Encode);

std::string WideToUtf8 (const std::wstring& text, Utf8Encoder encoder = Utf8Encode);

/** The UTF-8 of every character without a step argument; a value of
    0x80000000 or more gives '#'. */
std::string WideToUtf8Default (const std::wstring& text);

//==============================================================================
// Bytes to wide

/** Decodes the 0-terminated byte text into out, which holds capacity
    characters (at least 2), always 0-terminated; stops at the 0 byte or when
    capacity - 1 characters are stored. An invalid byte stores '#' and is
    skipped; a step's -2 stores '~' and stops. Returns out. */
wchar_t* Utf8ToWideBuf (const char* text, wchar_t* out, int capacity, Utf8Decoder decoder = Utf8Decode);

/** Decodes all bytes of text into out (cleared first); a 0 byte inside the
    string becomes the character 0. An invalid byte appends '#' and is
    skipped (so a sequence cut off at the end gives one '#' per byte); a
    step's -2 appends '~' and stops. Returns the characters appended. */
int Utf8ArrayToWide (const std::string& text, std::wstring& out, Utf8Decoder decoder = Utf8Decode);

std::wstring Utf8ToWide (const std::string& text, Utf8Decoder decoder = Utf8Decode);

//==============================================================================
// Bytes and juce::String

/** Decodes at most length bytes of text, stopping early at a 0 byte. An
    invalid byte appends "#" and is skipped; a sequence cut off by the length
    appends "~" and ends the text. A value that is not a Unicode character
    (above 0x10FFFF, or a surrogate) appends "#". Null text or a length of 0 or less gives the
    empty string. */
juce::String CharBufToJuceString (const char* text, int length, Utf8Decoder decoder = Utf8Decode);

/** As CharBufToJuceString over the string, ending at its end or at a 0 byte
    inside it; a sequence cut off by the string's end gives one "#" per byte,
    as Utf8ToWide does. */
juce::String StdToJuceString (const std::string& text, Utf8Decoder decoder = Utf8Decode);

//==============================================================================
// Text from outside the program

/*  Bytes and wide characters that come from outside (files, the pipe, the C
    API, the command line, the clipboard) are checked once where they become
    a juce::String, whose functions take valid UTF-8 for granted and read past
    the end of text that is not. Well-formed text is kept exactly; each
    invalid byte, each overlong form, each surrogate and each value above
    0x10FFFF (the five- and six-byte forms) becomes U+FFFD. The text ends at
    a 0 byte or 0 character, as a juce::String does. */

/** The first size bytes of text (fewer at a 0 byte); null text gives the empty string. */
juce::String ExternalUtf8ToJuceString (const char* text, std::size_t size);
juce::String ExternalUtf8ToJuceString (const std::string& text);
/** The 0-terminated text, which is read up to its 0 byte. */
juce::String ExternalUtf8ToJuceString (const char* text);

/** The 0-terminated wide text; null gives the empty string. */
juce::String ExternalWideToJuceString (const wchar_t* text);

/** The bytes with the same replacements, as a byte string (ends at a 0 byte too). */
std::string CheckedUtf8 (const char* text, std::size_t size);

/** True when the size bytes are UTF-8 without overlong forms, surrogates,
    values above 0x10FFFF or 0 bytes: such bytes pass the checks above unchanged. */
bool IsWellFormedUtf8 (const char* text, std::size_t size) noexcept;

/** Copies the UTF-8 bytes of text into buffer of size bytes: at most size - 1
    of them (a multi-byte sequence can be cut at the limit), the rest up to
    size - 1 filled with 0 bytes, and a 0 byte at the last position. Returns
    the number of bytes copied; a size of 0 or less writes nothing. */
int JuceToCharBuf (const juce::String& text, char* buffer, int size);

/** The whole UTF-8 text of the string. */
std::string JuceToStdString (const juce::String& text);

/** The code points of text in reverse order, in the same number of bytes.
    Combining marks are not kept with their base character. */
juce::String ReverseUtf8 (const juce::String& text);
//==============================================================================
// Byte-order marks

/** The byte-order mark a text begins with: none, the UTF-8 mark (the text
    proper begins utf8BomSize bytes later) or either UTF-16 mark. */
enum class ByteOrderMark { none, utf8, utf16 };
constexpr int utf8BomSize = 3;

/** The mark at the start of the first size bytes of data. */
ByteOrderMark SniffByteOrderMark (const char* data, size_t size) noexcept;

}
