// The built-ins that take texts or colour numbers: text to number, colour
// components, the cube solver, digests and checksums.
#include "expression/builtins/BuiltInTable.h"

#include "core/TextEncoding.h"
#include "core/Crc.h"
#include "core/hash/Md5.h"
#include "core/Sha256.h"
#include "expression/NumberConversions.h"
#include "expression/ProfileFileResolver.h"
#include "expression/Scope.h"
#include "expression/colour/ColourHelpers.h"
#include "expression/cube/CubeSolver.h"

#include <juce_core/juce_core.h>

namespace Corvantix::ExpressionUtils
{
namespace
{
// Gives 0 to 15 for either letter case, so 'b' and 'B' both give 1 + 10 = 11, and -1 for any other
// character, which is the mark that fnHex tests for.
int hexDigit (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the last eight digits count: the value is kept in 32 bits.
double fnHex (BuiltInCall& call)
{
    // Stays 0 for an empty text, which therefore gives 0.
    uint32_t v = 0;
    for (const char c : call.Text (0))
    {
        const int digit = hexDigit (c);
        // The test stands before the shift because -1 cast to uint32_t has all 32 bits set and
        // would overwrite every digit read so far. A prefix such as "0x" ends here too, as x is no
        // digit.
        if (digit < 0)
            call.Fail ("has invalid characters.");
        // Earlier digits move up four bits and those pushed past bit 31 are lost: "1F" gives 1,
        // then 16 + 15 = 31, while "123456789" ends as 0x23456789.
        v = (v << 4) | uint32_t (digit);
    }
    return double (v);
}

// Works as fnHex does with one bit per character: "101" runs through 1, 2 and 5. Beyond 32 digits
// only the last 32 remain, and an empty text gives 0.
double fnBin (BuiltInCall& call)
{
    uint32_t v = 0;
    for (const char c : call.Text (0))
    {
        if (c != '0' && c != '1')
            call.Fail ("has invalid characters.");
        v = (v << 1) | uint32_t (c - '0');
    }
    return double (v);
}

/** The bytes as one big-endian number: the last four bytes count. */
double fnChr (BuiltInCall& call)
{
    uint32_t v = 0;
    // The cast to unsigned char comes first because plain char may be signed: a byte of 0xE9 would
    // otherwise widen to 0xFFFFFFE9 and overwrite the bytes before it. "AB" gives 65 * 256 + 66 =
    // 16706.
    for (const char c : call.Text (0))
        v = (v << 8) | uint32_t (static_cast<unsigned char> (c));
    return double (v);
}

enum class HsbPart { hue, saturation, brightness };

// Converts the whole colour and hands back one part, so the three built-ins below share one
// rounding of the argument and one set of scales: hue in degrees, the other two in percent.
double colourPart (BuiltInCall& call, HsbPart part)
{
    double hue = 0, saturation = 0, brightness = 0;
    Corvantix::ColourToHsb (ToUInt32Round (call.Number (0)), hue, saturation, brightness);
    switch (part)
    {
        case HsbPart::hue:        return hue;
        case HsbPart::saturation: return saturation;
        case HsbPart::brightness: return brightness;
    }
    // Reached only when part holds none of the named values; every case above returns.
    return 0.0;
}

double fnRgb2Hue (BuiltInCall& call) { return colourPart (call, HsbPart::hue); }
double fnRgb2Sat (BuiltInCall& call) { return colourPart (call, HsbPart::saturation); }
double fnRgb2Lum (BuiltInCall& call) { return colourPart (call, HsbPart::brightness); }

// The solution travels in resultText and the returned number is its length in characters. With one
// argument the solver gets a null target; with two it gets the address of a local string, which
// lives until the call is over.
double fnRubik (BuiltInCall& call)
{
    const std::string state = CubeReadState (call.Text (0));
    if (call.Count() == 2)
    {
        const std::string target = CubeReadState (call.Text (1));
        call.resultText = CubeSolve (state, &target);
    }
    else
    {
        call.resultText = CubeSolve (state, nullptr);
    }
    return double (call.resultText.size());
}

const char hexDigits[] = "0123456789abcdef";

/** A digest as lower-case hexadecimal characters without separators. */
template <typename Digest>
std::string toHex (const Digest& digest)
{
    std::string text;
    text.reserve (digest.size() * 2);
    for (const auto byte : digest)
    {
        // The high half goes first and a leading zero is kept, so 0x0A becomes "0a" and the text
        // is twice as long as the digest. The elements must be unsigned bytes, as other values
        // could index past the sixteen digits.
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 15];
    }
    return text;
}

/** The two digests behind one interface for the file reader. */
struct Sha256Hasher
{
    // Holds the running state between blocks. hashFile calls Update for the blocks in file order
    // and then FinishHex once.
    Corvantix::Sha256 hasher;
    void Update (const void* data, size_t size) { hasher.Update (data, size); }
    std::string FinishHex() { return toHex (hasher.Final()); }
};

struct Md5Hasher
{
    Corvantix::Md5 hasher;
    void Update (const void* data, size_t size) { hasher.Update (data, size); }
    std::string FinishHex() { return toHex (hasher.Finish()); }
};

double fnSha256 (BuiltInCall& call)
{
    const auto& text = call.Text (0);
    call.resultText = toHex (Corvantix::Sha256::Of (text.data(), text.size()));
    // The number is the length of the input, not of the digest: "abc" gives 3 beside a result text
    // of 64 characters.
    return double (call.Text (0).size());
}

double fnMd5 (BuiltInCall& call)
{
    call.resultText = Corvantix::Md5::HashToHex (call.Text (0));
    return double (call.Text (0).size());
}

// The scope's resolver decides when there is one. Without it a relative name starts at the working
// directory, and an absolute path is taken as it is, which is how getChildFile treats one.
juce::File resolveFile (const BuiltInCall& call, const std::string& name)
{
    const auto juceName = Corvantix::ExternalUtf8ToJuceString (name);
    if (const auto* resolver = call.scope.GetFileResolver())
        return resolver->GetProfileFile (juceName);
    return juce::File::getCurrentWorkingDirectory().getChildFile (juceName);
}

/** Feeds the whole file to the hasher. A file that is missing or a folder
    gives 0 and leaves the result text empty; a read error ends the data
    where the stream stopped. */
template <typename Hasher>
double hashFile (BuiltInCall& call)
{
    const juce::File file = resolveFile (call, call.Text (0));
    if (! file.existsAsFile())
        return 0.0;

    Hasher hasher;
    juce::FileInputStream stream (file);
    if (stream.openedOk())
    {
        // Reading in blocks keeps the memory use the same for a file of any size.
        char buffer[16384];
        for (;;)
        {
            const int n = stream.read (buffer, int (sizeof (buffer)));
            // Zero is the end of the data and a negative count an error; neither may reach the
            // size_t cast below, where -1 would become a huge length.
            if (n <= 0)
                break;
            hasher.Update (buffer, size_t (n));
        }
    }
    call.resultText = hasher.FinishHex();
    // An empty file also gives 0, but with the digest of no bytes as its result text, which tells
    // it apart from a missing file.
    return double (file.getSize());
}

double fnSha256File (BuiltInCall& call) { return hashFile<Sha256Hasher> (call); }
double fnMd5File (BuiltInCall& call)    { return hashFile<Md5Hasher> (call); }

// The checksum is the returned number itself and resultText is not written. A double holds every
// 32-bit value exactly, so fnCrc32 loses no digits either.
double fnCrc16 (BuiltInCall& call)
{
    const auto& text = call.Text (0);
    return double (Corvantix::Crc16Modbus (text.data(), uint32_t (text.size())));
}

double fnCrc32 (BuiltInCall& call)
{
    const auto& text = call.Text (0);
    return double (Corvantix::Crc32 (text.data(), uint32_t (text.size())));
}

// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "hex",      1, 1, "S",  '*', false, false, fnHex },
    { "bin",      1, 1, "S",  '*', false, false, fnBin },
    { "chr",      1, 1, "S",  '*', false, false, fnChr },
    { "rgb2hue",  1, 1, "V",  '*', false, false, fnRgb2Hue },
    { "rgb2sat",  1, 1, "V",  '*', false, false, fnRgb2Sat },
    { "rgb2lum",  1, 1, "V",  '*', false, false, fnRgb2Lum },
    { "rubik",    1, 2, "SS", '*', true,  false, fnRubik },
    { "sha256",   1, 1, "S",  '*', true,  false, fnSha256 },
    { "sha256_f", 1, 1, "S",  '*', true,  false, fnSha256File },
    { "md5",      1, 1, "S",  '*', true,  false, fnMd5 },
    { "md5_f",    1, 1, "S",  '*', true,  false, fnMd5File },
    { "crc16",    1, 1, "S",  '*', true,  false, fnCrc16 },
    { "crc32",    1, 1, "S",  '*', true,  false, fnCrc32 },
};
}

BuiltInGroup GetTextBuiltIns()
{
    // The group points into the table, which has static storage and so outlives every caller. The
    // count follows from the array size, so a new row needs no change here.
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}
