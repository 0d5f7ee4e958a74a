// UTF-8 steps and conversions between byte, wide and framework strings,
// checked against the encoding rules of the system and against fixtures made
// with Python's codec (tests/data/core/make_utf8_fixtures.py).
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Corvantix;

namespace
{
// Takes int values because bytes from 0x80 up would be narrowing errors in a braced list of signed
// char. It also allows 0 bytes, which a plain literal would end at.
std::string bytesOf (std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back (static_cast<char> (v));
    return bytes;
}

// Shows bytes as hex so that a failed comparison can be read even when the text is not valid
// UTF-8. It is also the notation of the expected values in the tables.
std::string hexOf (const std::string& bytes)
{
    std::string text;
    char part[4];
    // The loop variable is unsigned; a negative char would be printed as eight digits, such as
    // FFFFFFC3.
    for (unsigned char b : bytes)
    {
        std::snprintf (part, sizeof part, text.empty() ? "%02X" : " %02X", b);
        text += part;
    }
    return text;
}

// The way back from hexOf. Reading stops at the end of the text or at the first thing that is not
// a hex number.
std::string bytesFromHex (const std::string& hex)
{
    std::istringstream in (hex);
    std::string bytes;
    unsigned int value;
    while (in >> std::hex >> value)
        bytes.push_back (static_cast<char> (value));
    return bytes;
}

// Puts one code point into one wchar_t, which needs a wchar_t of 32 bits for values above 0xFFFF.
std::wstring codePointsFromHex (const std::string& hex)
{
    std::istringstream in (hex);
    std::wstring text;
    unsigned int value;
    while (in >> std::hex >> value)
        text.push_back (static_cast<wchar_t> (value));
    return text;
}

// One line of a fixture: the input before the tab and the expected result behind it, both still as
// hex text.
struct FixtureRow
{
    std::string left, right;
};

// Skips empty lines and lines starting with #. A file that cannot be opened gives no rows, so
// callers must check the number of rows before they loop, or the test would pass without checking
// anything.
std::vector<FixtureRow> readFixture (const char* name)
{
    std::ifstream in (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/" + name);
    std::vector<FixtureRow> rows;
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find ('\t');
        rows.push_back ({ line.substr (0, tab), line.substr (tab + 1) });
    }
    return rows;
}

// Builds the expected string one character at a time, without the conversions under test, so that
// an error in them cannot hide on both sides of a comparison.
juce::String juceFromCodePoints (const std::wstring& text)
{
    juce::String result;
    for (wchar_t c : text)
        result += juce::String::charToString (static_cast<juce::juce_wchar> (c));
    return result;
}

// Encodes one value with the step into a fresh area; "" and the result code
// when it writes nothing.
int encodeOne (std::uint32_t value, int room, std::string& bytes)
{
    char out[8] = {};
    const int n = Utf8Encode (nullptr, out, value, room);
    // Negative results are codes, not lengths, and must not reach assign as a size.
    bytes.assign (out, n > 0 ? static_cast<std::size_t> (n) : 0);
    return n;
}
} // namespace

// The encoder returns the number of bytes written, -1 for a value above 0x7FFFFFFF and -2 when the
// room is too small. It works on plain numbers up to six bytes, so surrogates such as 0xD800 and
// values beyond Unicode are encoded too.
TEST (TextEncodingSteps, EncoderFollowsTheSixByteTable)
{
    struct Case
    {
        std::uint32_t value;
        int room;
        int result;
        std::string bytes;
    };
    // The rows sit on the edges where the length changes: 0x1FFFFF is the last value with four
    // bytes, 0x200000 the first with five and 0x4000000 the first with six. 0xE9 needs two bytes,
    // so it fails with room for one and fits with room for two.
    const Case cases[] = {
        { 0x41, 8, 1, "41" },
        { 0x20AC, 8, 3, "E2 82 AC" },
        { 0x7FFFFFFF, 8, 6, "FD BF BF BF BF BF" },
        { 0x80000000, 8, -1, "" },
        { 0xFFFFFFFF, 8, -1, "" },
        { 0x41, 0, -2, "" },
        { 0xE9, 1, -2, "" },
        { 0xE9, 2, 2, "C3 A9" },
        { 0xD800, 8, 3, "ED A0 80" },
        { 0x110000, 8, 4, "F4 90 80 80" },
        { 0x1FFFFF, 8, 4, "F7 BF BF BF" },
        { 0x200000, 8, 5, "F8 88 80 80 80" },
        { 0x3FFFFFF, 8, 5, "FB BF BF BF BF" },
        { 0x4000000, 8, 6, "FC 84 80 80 80 80" },
        { 0x4000000, 5, -2, "" },
        { 0, 8, 1, "00" },
    };
    for (const auto& c : cases)
    {
        std::string bytes;
        EXPECT_EQ (c.result, encodeOne (c.value, c.room, bytes)) << std::hex << c.value;
        EXPECT_EQ (c.bytes, hexOf (bytes)) << std::hex << c.value;
    }
}

// The decoder returns the number of bytes used, -1 for an invalid sequence and -2 when the
// available bytes end inside a sequence or there are none.
TEST (TextEncodingSteps, DecoderRefusesOverlongAndBrokenSequences)
{
    struct Case
    {
        std::string bytes;
        int available;
        int result;
        std::uint32_t value;
    };
    // Overlong forms are tested in pairs around each limit. E0 9F BF would give 0x7FF, which fits
    // into two bytes, and is refused; E0 A0 80 gives 0x800, the smallest value that needs three,
    // and is accepted. In the same way F8 87 BF BF BF would be 0x1FFFFF and F8 88 80 80 80 is
    // 0x200000.
    const Case cases[] = {
        { bytesOf ({ 0xC0, 0x80 }), 8, -1, 0 },
        { bytesOf ({ 0xC1, 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0xE0, 0x80, 0x80 }), 8, -1, 0 },
        { bytesOf ({ 0xE0, 0x9F, 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0xE0, 0xA0, 0x80 }), 8, 3, 0x800 },
        { bytesOf ({ 0xED, 0xA0, 0x80 }), 8, 3, 0xD800 },
        { bytesOf ({ 0xF0, 0x8F, 0xBF, 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0xF4, 0x90, 0x80, 0x80 }), 8, 4, 0x110000 },
        { bytesOf ({ 0xF8, 0x87, 0xBF, 0xBF, 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0xF8, 0x88, 0x80, 0x80, 0x80 }), 8, 5, 0x200000 },
        { bytesOf ({ 0xFC, 0x83, 0xBF, 0xBF, 0xBF, 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF }), 8, 6, 0x7FFFFFFF },
        { bytesOf ({ 0xE2, 0x82 }), 2, -2, 0 },
        { bytesOf ({ 0xE2, 0x41, 0xAC }), 8, -1, 0 },
        { bytesOf ({ 0xE2, 0x82, 0xAC }), 3, 3, 0x20AC },
        { bytesOf ({ 0xFE }), 8, -1, 0 },
        { bytesOf ({ 0xFF }), 8, -1, 0 },
        { bytesOf ({ 0x80 }), 8, -1, 0 },
        { bytesOf ({ 0xBF }), 8, -1, 0 },
        { bytesOf ({ 0x7F }), 1, 1, 0x7F },
        { bytesOf ({ 0x41 }), 0, -2, 0 },
    };
    for (const auto& c : cases)
    {
        std::string padded = c.bytes;
        // Several rows claim 8 available bytes but hold fewer, so the memory behind them must
        // exist. A 0 byte is no continuation byte and cannot complete a sequence by accident.
        padded.append (8, '\0');
        std::uint32_t value = 0;
        const int result = Utf8Decode (nullptr, &value, padded.data(), c.available);
        EXPECT_EQ (c.result, result) << hexOf (c.bytes);
        // The value is compared only after a success; the table makes no promise about it
        // otherwise.
        if (result > 0)
        {
            EXPECT_EQ (c.value, value) << hexOf (c.bytes);
        }
    }
}

TEST (TextEncodingFixtures, EncodingMatchesPythonsCodec)
{
    const auto rows = readFixture ("utf8_encode.tsv");
    // Guards against a missing or shortened fixture, which would leave the loop with little or
    // nothing to check.
    ASSERT_GT (rows.size(), 400u);
    std::wstring allCharacters;
    std::string allBytes;
    for (const auto& row : rows)
    {
        const auto value = static_cast<std::uint32_t> (std::stoul (row.left, nullptr, 16));
        std::string bytes;
        EXPECT_GT (encodeOne (value, 8, bytes), 0);
        EXPECT_EQ (row.right, hexOf (bytes)) << row.left;
        // Collects all rows into one text, so that the conversions of whole strings are checked
        // below in both directions after the single steps.
        allCharacters.push_back (static_cast<wchar_t> (value));
        allBytes += bytesFromHex (row.right);
    }
    EXPECT_EQ (allBytes, WideToUtf8 (allCharacters));
    EXPECT_EQ (allBytes, WideToUtf8Default (allCharacters));
    EXPECT_EQ (allCharacters, Utf8ToWide (allBytes));
}

// Each row holds bytes, often malformed ones, and the code points expected from them. Three ways
// of decoding, into a wide string, a wide buffer and a framework string, must agree on the same
// result.
TEST (TextEncodingFixtures, DecodingWithHashesMatchesPythonsCodec)
{
    const auto rows = readFixture ("utf8_decode.tsv");
    ASSERT_GT (rows.size(), 500u);
    for (const auto& row : rows)
    {
        const std::string bytes = bytesFromHex (row.left);
        const std::wstring expected = codePointsFromHex (row.right);

        EXPECT_EQ (expected, Utf8ToWide (bytes)) << row.left;

        // Each wide character uses up at least one byte, so the number of bytes plus one for the
        // closing 0 is always enough.
        std::vector<wchar_t> buffer (bytes.size() + 1);
        Utf8ToWideBuf (bytes.c_str(), buffer.data(), static_cast<int> (buffer.size()));
        EXPECT_EQ (expected, std::wstring (buffer.data())) << row.left;

        EXPECT_EQ (juceFromCodePoints (expected), StdToJuceString (bytes)) << row.left;
    }
}

// The buffer holds three bytes and the closing 0. After "ab" one byte is left, too little for the
// three bytes of the euro sign, so '~' takes its place.
TEST (TextEncodingWideToBytes, BufferFormCutsWithTildeOnlyInsideACharacter)
{
    char buffer[4];
    EXPECT_EQ (3, WideToUtf8Buf (L"ab\u20ac", buffer, sizeof buffer));
    EXPECT_EQ ("ab~", std::string (buffer));

    // Here the cut falls between two characters, so the text simply ends without a mark.
    EXPECT_EQ (3, WideToUtf8Buf (L"abcdef", buffer, sizeof buffer));
    EXPECT_EQ ("abc", std::string (buffer));

    // The encoder refuses this value with -1, which gives '#' and lets the text go on, unlike '~',
    // which ends it.
    const wchar_t refused[] = { L'a', static_cast<wchar_t> (0x80000000u), L'b', 0 };
    EXPECT_EQ (3, WideToUtf8Buf (refused, buffer, sizeof buffer));
    EXPECT_EQ ("a#b", std::string (buffer));

    char two[2] = { 'x', 'x' };
    // Even when the first character does not fit, the mark and the closing 0 do.
    EXPECT_EQ (1, WideToUtf8Buf (L"\u20ac", two, 2));
    EXPECT_EQ ("~", std::string (two));
    // A null text still writes the closing 0, so the buffer can be read as an empty string.
    EXPECT_EQ (0, WideToUtf8Buf (nullptr, buffer, sizeof buffer));
    EXPECT_EQ (0, buffer[0]);
}

TEST (TextEncodingWideToBytes, StringFormsMarkRefusedCharacters)
{
    // The two large values lie on either side of the encoder's limit: the first becomes '#', the
    // second its six bytes.
    const std::wstring text = { L'x', static_cast<wchar_t> (0x80000000u), static_cast<wchar_t> (0x7FFFFFFF), L'\u00e9' };
    EXPECT_EQ ("x#" + bytesOf ({ 0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xC3, 0xA9 }), WideToUtf8 (text));
    EXPECT_EQ (WideToUtf8 (text), WideToUtf8Default (text));

    // The old content must be replaced, not added to, even when there is nothing to convert.
    std::string out = "old";
    EXPECT_EQ (0, WideArrayToUtf8 (L"", out));
    EXPECT_EQ ("", out);

    // A step that runs out of room ends the text with '~'.
    auto tightStep = [] (void*, char* bytes, std::uint32_t c, int) { return c == L'!' ? -2 : Utf8Encode (nullptr, bytes, c, 8); };
    // The result counts the mark: two letters and '~' make 3, and "cd" is never reached.
    EXPECT_EQ (3, WideArrayToUtf8 (L"ab!cd", out, tightStep));
    EXPECT_EQ ("ab~", out);
}

TEST (TextEncodingBytesToWide, MalformedInputBecomesHashes)
{
    EXPECT_EQ (std::wstring (L"a#b"), Utf8ToWide (bytesOf ({ 0x61, 0xFF, 0x62 })));
    // Each byte that cannot be decoded gives its own '#', and decoding goes on at the next byte.
    // The cut euro sign thus leaves two marks, and the overlong sequence below three.
    EXPECT_EQ (std::wstring (L"x##"), Utf8ToWide (bytesOf ({ 0x78, 0xE2, 0x82 })));
    EXPECT_EQ (std::wstring (L"###"), Utf8ToWide (bytesOf ({ 0xE0, 0x80, 0x80 })));

    std::wstring out = L"old";
    EXPECT_EQ (0, Utf8ArrayToWide ("", out));
    EXPECT_EQ (L"", out);

    // The length of the string counts here, so a 0 byte in the middle is an ordinary character.
    const std::string withZero ("a\0b", 3);
    EXPECT_EQ (3, Utf8ArrayToWide (withZero, out));
    EXPECT_EQ (std::wstring (L"a\0b", 3), out);

    // Wide strings take whatever number the decoder gives, so a surrogate and a value beyond
    // Unicode come through unchanged; framework strings replace both, as tested further down.
    const std::string surrogateAndBeyond = bytesOf ({ 0xED, 0xA0, 0x80, 0xF8, 0x88, 0x80, 0x80, 0x80 });
    EXPECT_EQ ((std::wstring { static_cast<wchar_t> (0xD800), static_cast<wchar_t> (0x200000) }),
               Utf8ToWide (surrogateAndBeyond));
}

TEST (TextEncodingBytesToWide, BufferFormStopsAtCapacity)
{
    // The capacity includes the closing 0, so only two of the four letters fit. The result is the
    // buffer itself.
    wchar_t buffer[3] = { L'x', L'x', L'x' };
    EXPECT_EQ (buffer, Utf8ToWideBuf ("abcd", buffer, 3));
    EXPECT_EQ (std::wstring (L"ab"), std::wstring (buffer));

    wchar_t wide[8];
    // The text ends inside a sequence, which gives a '#' for each byte and not a '~'.
    Utf8ToWideBuf ("\xE2\x82", wide, 8);
    EXPECT_EQ (std::wstring (L"##"), std::wstring (wide));
    Utf8ToWideBuf (nullptr, wide, 8);
    EXPECT_EQ (0, wide[0]);

    // A step that reports -2 each time shows the other path: '~' is written once and the rest of
    // the text is left out.
    auto shortStep = [] (void*, std::uint32_t*, const char*, int) { return -2; };
    Utf8ToWideBuf ("abc", wide, 8, shortStep);
    EXPECT_EQ (std::wstring (L"~"), std::wstring (wide));
}

// Decoding ends at the given length or at a 0 byte, whichever comes first. Which of the two cuts a
// sequence decides between '~' and '#'.
TEST (TextEncodingJuce, CharBufferDecodesUpToLengthOrZeroByte)
{
    EXPECT_EQ (juce::String ("ab"), CharBufToJuceString ("abcdef", 2));
    EXPECT_EQ (juce::String ("abc"), CharBufToJuceString ("abc\0def", 7));
    EXPECT_EQ (juce::String(), CharBufToJuceString ("abc", 0));
    EXPECT_EQ (juce::String(), CharBufToJuceString (nullptr, 5));

    const std::string euro = bytesOf ({ 0x61, 0xE2, 0x82, 0xAC });
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("a\xe2\x82\xac")), CharBufToJuceString (euro.data(), 4));
    // The length cuts the euro sign: the text ends with '~'.
    EXPECT_EQ (juce::String ("a~"), CharBufToJuceString (euro.data(), 3));
    // Followed by a 0 byte within the length, the cut sequence is invalid byte by byte.
    EXPECT_EQ (juce::String ("a##"), CharBufToJuceString ("a\xE2\x82", 10));
    EXPECT_EQ (juce::String ("#b"), CharBufToJuceString ("\xFF" "b", 2));

    // A value beyond Unicode has no place in a framework string.
    const std::string beyond = bytesOf ({ 0xF4, 0x90, 0x80, 0x80, 0x41 });
    EXPECT_EQ (juce::String ("#A"), CharBufToJuceString (beyond.data(), 5));
    EXPECT_EQ (juce::String ("#A"), StdToJuceString (beyond));
    // Nor has a lone surrogate.
    const std::string surrogate = bytesOf ({ 0x41, 0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0x42 });
    EXPECT_EQ (juce::String ("A##B"), CharBufToJuceString (surrogate.data(), 8));
    EXPECT_EQ (juce::String ("A##B"), StdToJuceString (surrogate));

    // Unlike CharBufToJuceString with a tight length, this form marks a cut sequence at the end
    // byte by byte.
    EXPECT_EQ (juce::String ("x##"), StdToJuceString (bytesOf ({ 0x78, 0xE2, 0x82 })));
    EXPECT_EQ (juce::String ("ab"), StdToJuceString (std::string ("ab\0cd", 5)));

    const std::string longText (300, 'z');
    EXPECT_EQ (juce::String (longText), StdToJuceString (longText));
}

TEST (TextEncodingJuce, JuceToBytesKeepsUtf8)
{
    const juce::String cafe (juce::CharPointer_UTF8 ("caf\xc3\xa9"));
    EXPECT_EQ (std::string ("caf\xc3\xa9"), JuceToStdString (cafe));

    char buffer[8];
    // The filler shows which bytes were written and which were left alone.
    std::memset (buffer, 'x', sizeof buffer);
    // The size of 4 includes the closing 0, so three letters are copied, and nothing behind the
    // fourth byte is touched.
    EXPECT_EQ (3, JuceToCharBuf ("abcdef", buffer, 4));
    EXPECT_EQ (std::string ("abc\0xxxx", 8), std::string (buffer, 8));

    std::memset (buffer, 'x', sizeof buffer);
    EXPECT_EQ (2, JuceToCharBuf ("ab", buffer, 6));
    // A text shorter than the size is followed by 0 bytes up to the size of 6; the two bytes
    // behind that keep the filler.
    EXPECT_EQ (std::string ("ab\0\0\0\0xx", 8), std::string (buffer, 8));

    // The limit may cut a multi-byte letter.
    EXPECT_EQ (4, JuceToCharBuf (cafe, buffer, 5));
    EXPECT_EQ (std::string ("caf\xc3"), std::string (buffer));

    // With a size of 0 there is no room even for the closing 0.
    EXPECT_EQ (0, JuceToCharBuf ("abc", buffer, 0));
}

TEST (TextEncodingJuce, ReverseKeepsEachCodePointWhole)
{
    // Holds one character each of one, two, three and four bytes; reversing single bytes would
    // break the last three.
    const juce::String text (juce::CharPointer_UTF8 ("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
    const juce::String reversed = ReverseUtf8 (text);
    // The literal is split before the a because a is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9" "a")), reversed);
    EXPECT_EQ (text.getNumBytesAsUTF8(), reversed.getNumBytesAsUTF8());
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (reversed.toRawUTF8(), (int) reversed.getNumBytesAsUTF8()));

    EXPECT_EQ (juce::String(), ReverseUtf8 (juce::String()));
    EXPECT_EQ (juce::String ("cba"), ReverseUtf8 ("abc"));
}

TEST (TextEncodingSteps, ByteOrderMarksAreSniffedFromTheFirstBytes)
{
    using Corvantix::ByteOrderMark;
    struct Case
    {
        std::string bytes;
        ByteOrderMark mark;
    };
    // The UTF-8 mark needs all three bytes, the UTF-16 mark two. Both byte orders give the same
    // utf16 value, so the caller does not learn the order from it.
    const Case cases[] = {
        { "", ByteOrderMark::none },
        { "G1 X1", ByteOrderMark::none },
        { "\xEF\xBB\xBFG1", ByteOrderMark::utf8 },
        { "\xEF\xBB\xBF", ByteOrderMark::utf8 },
        { "\xEF\xBB", ByteOrderMark::none },          // cut off: not a mark
        { "\xEF\xBBX", ByteOrderMark::none },
        { "\xFF\xFEG\0", ByteOrderMark::utf16 },
        { "\xFE\xFF\0G", ByteOrderMark::utf16 },
        { "\xFF", ByteOrderMark::none },
    };
    for (const Case& c : cases)
        EXPECT_EQ (Corvantix::SniffByteOrderMark (c.bytes.data(), c.bytes.size()), c.mark) << c.bytes;
}

//==============================================================================
#include "support/MalformedUtf8.h"

// Runs the shared table of malformed inputs through the check, the repair and the conversion. The
// repaired bytes and the converted text must match the same expected column, and the result must
// be valid UTF-8.
TEST (TextEncodingExternal, MalformedBytesBecomeReplacementCharacters)
{
    for (const auto& c : MalformedUtf8::Cases())
    {
        // Adds the name of the row to each failure message inside the loop.
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (IsWellFormedUtf8 (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (hexOf (CheckedUtf8 (c.bytes.data(), c.bytes.size())), hexOf (c.checked));
        const auto text = ExternalUtf8ToJuceString (c.bytes);
        EXPECT_EQ (hexOf (JuceToStdString (text)), hexOf (c.checked));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
        // A copy of the bytes on the heap, exactly as long as they are, so
        // that AddressSanitizer sees a read past their end.
        std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        EXPECT_EQ (JuceToStdString (ExternalUtf8ToJuceString (exact.data(), exact.size())), c.checked);
    }
}

TEST (TextEncodingExternal, WellFormedTextIsKeptByteForByte)
{
    // The third text mixes lengths of two, three and four bytes. The fourth is the replacement
    // character itself, which is valid input. The last holds 0xD7FF and 0xE000, the neighbours of
    // the surrogates, and 0x10FFFF, the highest code point.
    const std::string texts[] = { "", "G01 X10 Y-2.5 F300", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA7",
                                  "\xEF\xBF\xBD", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF" };
    for (const auto& t : texts)
    {
        EXPECT_TRUE (IsWellFormedUtf8 (t.data(), t.size()));
        EXPECT_EQ (JuceToStdString (ExternalUtf8ToJuceString (t)), t);
        EXPECT_EQ (CheckedUtf8 (t.data(), t.size()), t);
    }
    // The text ends at a 0 byte, as a juce::String does.
    const std::string withZero ("ab\0\xFF" "cd", 6);
    EXPECT_FALSE (IsWellFormedUtf8 (withZero.data(), withZero.size()));
    EXPECT_EQ (JuceToStdString (ExternalUtf8ToJuceString (withZero)), "ab");
    EXPECT_EQ (ExternalUtf8ToJuceString ((const char*) nullptr), juce::String());
}

// Each value that is a surrogate or lies above 0x10FFFF gives one replacement character, and its
// neighbours stay. This differs from the '#' that StdToJuceString puts in such places.
TEST (TextEncodingExternal, WideValuesOutsideUnicodeBecomeReplacementCharacters)
{
    const std::string r = "\xEF\xBF\xBD";
    const struct
    {
        std::vector<std::uint32_t> words;
        std::string utf8;
    } cases[] = {
        { { 'a', 0x20AC, 0x1F527, 'z' }, "a\xE2\x82\xAC\xF0\x9F\x94\xA7z" },
        { { 'a', 0xD800, 'z' }, "a" + r + "z" },
        { { 0xDFFF }, r },
        { { 'a', 0x110000, 'z' }, "a" + r + "z" },
        { { 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu }, r + r + r },
        { { 0x10FFFF }, "\xF4\x8F\xBF\xBF" },
    };
    for (const auto& c : cases)
    {
        std::wstring wide;
        for (const auto w : c.words)
            wide.push_back (static_cast<wchar_t> (w));
        // Passes a zero-terminated pointer, so no row may contain the value 0.
        const auto text = ExternalWideToJuceString (wide.c_str());
        EXPECT_EQ (hexOf (JuceToStdString (text)), hexOf (c.utf8));
    }
    EXPECT_EQ (ExternalWideToJuceString (nullptr), juce::String());
}
