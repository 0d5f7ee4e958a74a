/*
 * Converts text between UTF-8 bytes, wide characters and juce::String. The conversions that take a
 * step argument loop over the text, hand one character at a time to that encoder or decoder and
 * turn its result into output: a positive count advances, -2 writes '~' and ends, other results
 * write '#'. Decoding mostly goes through decodeStep, which pads the last few bytes with zeros.
 * The functions for outside text fix the step to Utf8Decode and put U+FFFD where the others put
 * '#'. No state is kept between calls.
 */
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Corvantix
{
namespace
{
// Continuation bytes have the bit form 10xxxxxx, 0x80 to 0xBF, so the top two bits alone tell them
// from ASCII and lead bytes.
inline bool isContinuation (unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// Number of bytes of the UTF-8 form of a value, 0 when it has none.
inline int encodedLength (std::uint32_t c) noexcept
{
    // Each limit is the first value too large for that length: the forms of 1 to 6 bytes carry 7,
    // 11, 16, 21, 26 and 31 payload bits. Testing upwards picks the shortest form, which
    // Utf8Decode insists on.
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    if (c < 0x200000)
        return 4;
    if (c < 0x4000000)
        return 5;
    if (c < 0x80000000u)
        return 6;
    return 0;
}

// Writes the n bytes of the UTF-8 form of c.
inline void writeEncoded (char* out, std::uint32_t c, int n) noexcept
{
    // One byte needs its own branch, because the marker formula below gives 0x80 for n = 1 and
    // would set the top bit of an ASCII character.
    if (n == 1)
    {
        out[0] = static_cast<char> (c);
        return;
    }
    // Lead byte: n one bits, a zero bit, then the top payload bits.
    const std::uint32_t leadMarker = (0xFF00u >> n) & 0xFFu;
    // For c = 0x20AC and n = 3 the marker is 0xE0 and c >> 12 is 2, giving 0xE2; the loop then
    // adds 0x82 and 0xAC, six payload bits each, highest first.
    out[0] = static_cast<char> (leadMarker | (c >> (6 * (n - 1))));
    for (int i = 1; i < n; ++i)
        out[i] = static_cast<char> (0x80u | ((c >> (6 * (n - 1 - i))) & 0x3Fu));
}

// Holds the longest form, six bytes, with room to spare, so writeEncoded can fill an array of this
// size for any length encodedLength returns.
constexpr int scratchBytes = 8;
constexpr std::uint32_t largestCodePoint = 0x10FFFF;

// Runs the decoder step on the bytes at p, of which remaining belong to the
// text. The step is always offered 8 bytes: when fewer remain, they are copied
// into an area padded with 0 bytes first, so that a step never reads past the
// text and a sequence cut off by the end reads as invalid, byte by byte.
int decodeStep (Utf8Decoder decoder, std::uint32_t& c, const char* p, std::size_t remaining)
{
    // Passed only because the step type has a state parameter; it is not initialised, and
    // Utf8Decode ignores it.
    char state[scratchBytes];
    if (remaining >= scratchBytes)
        return decoder (state, &c, p, scratchBytes);
    char padded[scratchBytes] = {};
    // With only E2 82 left, the step sees E2 82 00 and so on: the 0 is no continuation byte, so
    // Utf8Decode returns -1, where a true count of 2 would have made it return -2.
    std::memcpy (padded, p, remaining);
    return decoder (state, &c, padded, scratchBytes);
}
} // namespace

//==============================================================================
int Utf8Encode (void*, char* out, std::uint32_t character, int room)
{
    const int n = encodedLength (character);
    // Tested before the room, so a value without a UTF-8 form gives -1 even when room is 0.
    if (n == 0)
        return -1;
    if (room < n)
        return -2;
    writeEncoded (out, character, n);
    return n;
}

int Utf8Decode (void*, std::uint32_t* character, const char* in, int available)
{
    if (available < 1)
        return -2;

    const auto lead = static_cast<unsigned char> (in[0]);
    if (lead < 0x80)
    {
        *character = lead;
        return 1;
    }

    int n;
    // Smallest second byte accepted. The branches below raise it for the lead bytes whose payload
    // bits are all zero, where a low second byte would spell a value that fits a shorter form.
    unsigned char minimumSecond = 0x80;
    std::uint32_t value;
    // Covers stray continuation bytes (0x80 to 0xBF) as well as 0xC0 and 0xC1, which could only
    // start two-byte forms of values below 0x80.
    if (lead < 0xC2)
        return -1;
    if (lead < 0xE0)
    {
        n = 2;
        value = lead & 0x1Fu;
    }
    else if (lead < 0xF0)
    {
        n = 3;
        value = lead & 0x0Fu;
        // E0 A0 80 is 0x800, the first value that needs three bytes; E0 9F BF would be 0x7FF,
        // which fits in two.
        if (lead == 0xE0)
            minimumSecond = 0xA0;
    }
    else if (lead < 0xF8)
    {
        n = 4;
        value = lead & 0x07u;
        // F0 90 80 80 is 0x10000, the first value that needs four bytes.
        if (lead == 0xF0)
            minimumSecond = 0x90;
    }
    else if (lead < 0xFC)
    {
        n = 5;
        value = lead & 0x03u;
        // The same bound for five bytes: F8 88 80 80 80 is 0x200000.
        if (lead == 0xF8)
            minimumSecond = 0x88;
    }
    else if (lead < 0xFE)
    {
        n = 6;
        value = lead & 0x01u;
        // The same bound for six bytes: a second byte of 0x84 gives 0x4000000.
        if (lead == 0xFC)
            minimumSecond = 0x84;
    }
    else
    {
        return -1;
    }

    // Decided from the lead byte alone, before the later bytes are looked at, so a short input
    // gives -2 even if those bytes are invalid. On this and the other failures *character is left
    // unchanged.
    if (available < n)
        return -2;

    for (int i = 1; i < n; ++i)
    {
        const auto byte = static_cast<unsigned char> (in[i]);
        if (! isContinuation (byte) || (i == 1 && byte < minimumSecond))
            return -1;
        // Shifts in six bits per byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3Fu);
    }
    *character = value;
    return n;
}

//==============================================================================
int WideToUtf8Buf (const wchar_t* text, char* buffer, int size, Utf8Encoder encoder)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int written = 0;
    if (text != nullptr)
    {
        char scratch[scratchBytes];
        // Stopping at size - 1 keeps the last byte free for the terminator and leaves room for at
        // least the one-byte '#' or '~' inside the loop.
        for (; *text != 0 && written < size - 1; ++text)
        {
            const int room = size - 1 - written;
            const int n = encoder (scratch, buffer + written, static_cast<std::uint32_t> (*text), room);
            if (n == -2)
            {
                // With size 4 and the characters 'a', 'b', 0x20AC, two bytes are written and one
                // is left where three are needed: the result is "ab~" and the return value 3.
                buffer[written++] = '~';
                break;
            }
            if (n <= 0)
                buffer[written++] = '#';
            else
                written += n;
        }
    }
    buffer[written] = 0;
    return written;
}

int WideArrayToUtf8 (const std::wstring& text, std::string& out, Utf8Encoder encoder)
{
    out.clear();
    out.reserve (text.size());
    char scratch[scratchBytes];
    char bytes[scratchBytes];
    for (const wchar_t c : text)
    {
        // The room offered exceeds the six bytes Utf8Encode can need, so -2 comes only from
        // another encoder.
        const int n = encoder (scratch, bytes, static_cast<std::uint32_t> (c), scratchBytes);
        if (n == -2)
        {
            out.push_back ('~');
            break;
        }
        if (n <= 0)
            out.push_back ('#');
        else
            out.append (bytes, static_cast<std::size_t> (n));
    }
    return static_cast<int> (out.size());
}

std::string WideToUtf8 (const std::wstring& text, Utf8Encoder encoder)
{
    std::string out;
    WideArrayToUtf8 (text, out, encoder);
    return out;
}

std::string WideToUtf8Default (const std::wstring& text)
{
    std::string out;
    out.reserve (text.size());
    for (const wchar_t wc : text)
    {
        const auto c = static_cast<std::uint32_t> (wc);
        // ASCII shortcut; the general path below would give the same byte.
        if (c < 0x80)
        {
            out.push_back (static_cast<char> (c));
            continue;
        }
        const int n = encodedLength (c);
        if (n == 0)
        {
            out.push_back ('#');
            continue;
        }
        char bytes[scratchBytes];
        writeEncoded (bytes, c, n);
        out.append (bytes, static_cast<std::size_t> (n));
    }
    return out;
}

//==============================================================================
wchar_t* Utf8ToWideBuf (const char* text, wchar_t* out, int capacity, Utf8Decoder decoder)
{
    if (out == nullptr || capacity <= 0)
        return out;
    int stored = 0;
    if (text != nullptr)
    {
        const char* const end = text + std::strlen (text);
        while (text < end && stored < capacity - 1)
        {
            std::uint32_t c = 0;
            // The step is offered 8 bytes here, more than the longest sequence, so Utf8Decode
            // never answers -2 and the '~' branch serves other decoders.
            const int n = decodeStep (decoder, c, text, static_cast<std::size_t> (end - text));
            if (n == -2)
            {
                out[stored++] = L'~';
                break;
            }
            if (n <= 0)
            {
                out[stored++] = L'#';
                // Skips one byte, not the length the lead byte announced, so decoding picks up
                // again at the next valid character: E2 41 gives '#' and 'A'.
                ++text;
            }
            else
            {
                out[stored++] = static_cast<wchar_t> (c);
                // A step may count padding bytes as consumed; the minimum keeps text from passing
                // end.
                text += std::min<std::ptrdiff_t> (n, end - text);
            }
        }
    }
    out[stored] = 0;
    return out;
}

int Utf8ArrayToWide (const std::string& text, std::wstring& out, Utf8Decoder decoder)
{
    out.clear();
    // An upper bound: each pass consumes at least one byte and appends one character.
    out.reserve (text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end)
    {
        std::uint32_t c = 0;
        const int n = decodeStep (decoder, c, p, static_cast<std::size_t> (end - p));
        if (n == -2)
        {
            out.push_back (L'~');
            break;
        }
        if (n <= 0)
        {
            out.push_back (L'#');
            ++p;
        }
        else
        {
            out.push_back (static_cast<wchar_t> (c));
            p += std::min<std::ptrdiff_t> (n, end - p);
        }
    }
    return static_cast<int> (out.size());
}

std::wstring Utf8ToWide (const std::string& text, Utf8Decoder decoder)
{
    std::wstring out;
    Utf8ArrayToWide (text, out, decoder);
    return out;
}

//==============================================================================
namespace
{
// Decodes at most length bytes, stopping at a 0 byte, into UTF-8 that a
// juce::String can hold. A bounded text offers the step only the bytes left
// within the length, so a sequence cut off by the length ends the text with
// '~'; a std::string offers its own 0 terminator after its end, so there the
// cut sequence reads as invalid, byte by byte, as in the other conversions.
juce::String decodeToJuceString (const char* text, std::size_t length, bool terminated, Utf8Decoder decoder)
{
    if (text == nullptr || length == 0)
        return {};

    std::string utf8;
    // A starting capacity only; the string grows when needed, for example when a decoder yields
    // characters with longer UTF-8 forms than the bytes consumed.
    utf8.reserve (length <= 32 ? 512 : length);
    char state[scratchBytes];
    std::size_t consumed = 0;
    // The length is tested first, so a bounded text without a 0 byte is not read past its end.
    while (consumed < length && text[consumed] != 0)
    {
        const std::size_t remaining = length - consumed;
        std::uint32_t c = 0;
        // For the two bytes E2 82 the terminated path gives "##", while the bounded path passes 2
        // as the available count, gets -2 and gives "~".
        const int n = terminated ? decodeStep (decoder, c, text + consumed, remaining)
                                 : decoder (state, &c, text + consumed,
                                            static_cast<int> (std::min<std::size_t> (scratchBytes, remaining)));
        if (n == -2)
        {
            utf8.push_back ('~');
            break;
        }
        // A refused sequence moves on by one byte, but a decoded one is consumed whole even when
        // its value is rejected below: ED A0 80 (0xD800) gives a single '#'.
        const std::size_t used = n > 0 ? std::min<std::size_t> (static_cast<std::size_t> (n), remaining) : 1;
        consumed += used;
        // Past this test c is a nonzero Unicode scalar, so encodedLength returns 1 to 4 and never
        // 0.
        if (n <= 0 || c == 0 || c > largestCodePoint || (c >= 0xD800 && c <= 0xDFFF))
        {
            utf8.push_back ('#');
            continue;
        }
        char bytes[scratchBytes];
        const int encoded = encodedLength (c);
        writeEncoded (bytes, c, encoded);
        utf8.append (bytes, static_cast<std::size_t> (encoded));
    }
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}
} // namespace

juce::String CharBufToJuceString (const char* text, int length, Utf8Decoder decoder)
{
    // Must come before the cast, which would turn a negative length into a huge size.
    if (length <= 0)
        return {};
    return decodeToJuceString (text, static_cast<std::size_t> (length), false, decoder);
}

juce::String StdToJuceString (const std::string& text, Utf8Decoder decoder)
{
    return decodeToJuceString (text.c_str(), text.size(), true, decoder);
}

//==============================================================================
namespace
{
// U+FFFD in UTF-8. The appends pass a length of 3 to leave out the array's terminating 0.
constexpr char replacementUtf8[] = "\xEF\xBF\xBD";

inline bool isUnicodeScalar (std::uint32_t c) noexcept
{
    return c <= largestCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// Appends the checked form of the bytes to out, stopping at a 0 byte. A
// sequence the decoder refuses (or one cut off by the end, which reads as
// refused) gives one replacement per byte; a decoded value that is no Unicode
// scalar gives one replacement for its whole sequence.
void appendChecked (std::string& out, const char* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && text[i] != 0)
    {
        std::uint32_t c = 0;
        const int n = decodeStep (Utf8Decode, c, text + i, size - i);
        if (n <= 0)
        {
            out.append (replacementUtf8, 3);
            ++i;
            continue;
        }
        const auto used = std::min<std::size_t> (static_cast<std::size_t> (n), size - i);
        if (c == 0)
            break;
        // The source bytes can be copied without encoding again, because Utf8Decode accepts only
        // the shortest form of a value.
        if (isUnicodeScalar (c))
            out.append (text + i, used);
        else
            out.append (replacementUtf8, 3);
        i += used;
    }
}
} // namespace

bool IsWellFormedUtf8 (const char* text, std::size_t size) noexcept
{
    // Null counts as well-formed only as an empty text.
    if (text == nullptr)
        return size == 0;
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        // A 0 byte would end the text in CheckedUtf8, so accepting it here would break the rule
        // that well-formed bytes pass unchanged.
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::uint32_t c = 0;
        const int n = decodeStep (Utf8Decode, c, text + i, size - i);
        if (n <= 0 || static_cast<std::size_t> (n) > size - i || ! isUnicodeScalar (c))
            return false;
        i += static_cast<std::size_t> (n);
    }
    return true;
}

std::string CheckedUtf8 (const char* text, std::size_t size)
{
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve (size);
    appendChecked (out, text, size);
    return out;
}

juce::String ExternalUtf8ToJuceString (const char* text, std::size_t size)
{
    if (text == nullptr || size == 0)
        return {};
    // Well-formed text is converted straight from the caller's bytes; only other text pays for the
    // corrected copy.
    if (IsWellFormedUtf8 (text, size))
        return juce::String::fromUTF8 (text, static_cast<int> (size));
    const auto checked = CheckedUtf8 (text, size);
    return juce::String::fromUTF8 (checked.data(), static_cast<int> (checked.size()));
}

juce::String ExternalUtf8ToJuceString (const std::string& text)
{
    // A 0 byte inside the string fails the well-formed test, and CheckedUtf8 then cuts the text
    // there.
    return ExternalUtf8ToJuceString (text.data(), text.size());
}

juce::String ExternalUtf8ToJuceString (const char* text)
{
    return text != nullptr ? ExternalUtf8ToJuceString (text, std::strlen (text)) : juce::String();
}

juce::String ExternalWideToJuceString (const wchar_t* text)
{
    if (text == nullptr)
        return {};
    std::string utf8;
    for (; *text != 0; ++text)
    {
        const auto c = static_cast<std::uint32_t> (*text);
        // Besides surrogates this keeps out values above 0x10FFFF, so n below is 1 to 4 and
        // writeEncoded gets a valid length.
        if (! isUnicodeScalar (c))
        {
            utf8.append (replacementUtf8, 3);
            continue;
        }
        char bytes[scratchBytes];
        const int n = encodedLength (c);
        writeEncoded (bytes, c, n);
        utf8.append (bytes, static_cast<std::size_t> (n));
    }
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

int JuceToCharBuf (const juce::String& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const auto limit = static_cast<std::size_t> (size - 1);
    const std::size_t length = std::min (text.getNumBytesAsUTF8(), limit);
    std::memcpy (buffer, text.toRawUTF8(), length);
    // The count includes the terminator and is at least 1: with size 8 and 3 bytes copied, limit
    // is 7 and positions 3 to 7 are cleared.
    std::memset (buffer + length, 0, limit - length + 1);
    return static_cast<int> (length);
}

std::string JuceToStdString (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String ReverseUtf8 (const juce::String& text)
{
    const char* const bytes = text.toRawUTF8();
    const std::size_t length = text.getNumBytesAsUTF8();
    std::string reversed;
    reversed.reserve (length);

    // Walk back character by character: a character starts at the byte
    // before its continuation bytes (at most three of them). Its bytes are
    // copied as they stand, so the result has the same byte length, and text
    // that is not valid UTF-8 is walked without leaving it.
    std::size_t characterEnd = length;
    // For 61 E2 82 AC the first pass steps back from AC to E2 and appends three bytes, the second
    // appends 61, giving E2 82 AC 61. Each pass takes at least one byte, so the loop ends.
    while (characterEnd > 0)
    {
        std::size_t start = characterEnd - 1;
        for (int stepped = 0; stepped < 3 && start > 0
                              && isContinuation (static_cast<unsigned char> (bytes[start]));
             ++stepped)
            --start;
        reversed.append (bytes + start, characterEnd - start);
        characterEnd = start;
    }
    return juce::String::fromUTF8 (reversed.data(), static_cast<int> (reversed.size()));
}

ByteOrderMark SniffByteOrderMark (const char* data, size_t size) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (data);
    // The size is tested before the bytes, so short or empty data is not read beyond its end.
    if (size >= (size_t) utf8BomSize && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return ByteOrderMark::utf8;
    // FF FE is the little-endian mark and FE FF the big-endian one; the result does not tell them
    // apart, so a caller that needs the order must look at the bytes.
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return ByteOrderMark::utf16;
    return ByteOrderMark::none;
}
} // namespace Corvantix
