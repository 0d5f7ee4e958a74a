/*
 * Turns a password into a salted hash text and checks typed passwords against such a text. Hash
 * draws a salt, derives a key and joins both with the iteration count; Verify takes the three
 * parts out again with parse, repeats the derivation on the typed password and compares the keys.
 * No state is kept between calls.
 */
#include "settings/SettingsPassword.h"

#include "core/Pbkdf2.h"

#include <array>
#include <vector>

namespace SettingsPassword
{
namespace
{
const char* const prefix = "$pbkdf2-sha256$";
constexpr size_t saltBytes = 16;
constexpr size_t keyBytes = 32;

bool isLowerHex (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly ("0123456789abcdef");
}

/** The parts of a stored hash; false when text is not in the hash form. */
bool parse (const juce::String& text, uint32_t& iterations, std::vector<uint8_t>& salt, std::vector<uint8_t>& key)
{
    if (! text.startsWith (prefix))
        return false;

    juce::StringArray parts;
    parts.addTokens (text.substring ((int) std::strlen (prefix)), "$", "");
    if (parts.size() != 3)
        return false;

    const auto& count = parts[0];
    // Eight digits are enough for maxIterations and far too few to overflow the conversion;
    // 99999999 passes here and fails the range test below. A leading zero is refused, so each
    // count has one spelling.
    if (count.isEmpty() || count.length() > 8 || ! count.containsOnly ("0123456789") || count[0] == '0')
        return false;
    const auto n = count.getLargeIntValue();
    if (n < 1 || n > (juce::int64) maxIterations)
        return false;

    const auto& saltHex = parts[1];
    const auto& keyHex = parts[2];
    if (! isLowerHex (saltHex) || saltHex.length() % 2 != 0 || saltHex.length() < 32 || saltHex.length() > 128)
        return false;
    if (! isLowerHex (keyHex) || keyHex.length() != (int) keyBytes * 2)
        return false;

    // Two digits make one byte: "a3" gives 10 * 16 + 3 = 163. The checks above ensure an even
    // length and valid digits.
    auto decode = [] (const juce::String& hex, std::vector<uint8_t>& out)
    {
        out.resize ((size_t) hex.length() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = (uint8_t) (juce::CharacterFunctions::getHexDigitValue (hex[(int) (2 * i)]) * 16
                                + juce::CharacterFunctions::getHexDigitValue (hex[(int) (2 * i + 1)]));
    };

    // The outputs are set only after every check has passed. Callers pass iterations
    // uninitialised, so they must not read it when parse returns false.
    iterations = (uint32_t) n;
    decode (saltHex, salt);
    decode (keyHex, key);
    return true;
}

std::array<uint8_t, keyBytes> derive (const juce::String& password, const std::vector<uint8_t>& salt, uint32_t iterations)
{
    std::array<uint8_t, keyBytes> key {};
    const auto utf8 = password.toRawUTF8();
    Corvantix::Pbkdf2HmacSha256 (utf8, password.getNumBytesAsUTF8(), salt.data(), salt.size(),
                                 iterations, key.data(), key.size());
    return key;
}
}

bool Hash (const juce::String& password, juce::String& hash, uint32_t iterations)
{
    hash.clear();

    std::vector<uint8_t> salt (saltBytes);
    if (! Corvantix::SecureRandomBytes (salt.data(), salt.size()))
        return false;

    // Clamped before both the derivation and the text use it: a count of 0 becomes 1, since parse
    // would refuse a text that names 0.
    iterations = juce::jlimit<uint32_t> (1, maxIterations, iterations);
    const auto key = derive (password, salt, iterations);

    // Group size 0 writes the digits without spaces, which isLowerHex would refuse.
    hash = juce::String (prefix) + juce::String ((juce::int64) iterations) + "$"
         + juce::String::toHexString (salt.data(), (int) salt.size(), 0) + "$"
         + juce::String::toHexString (key.data(), (int) key.size(), 0);
    return true;
}

bool IsHashForm (const juce::String& text)
{
    uint32_t iterations;
    std::vector<uint8_t> salt, key;
    return parse (text, iterations, salt, key);
}

bool Verify (const juce::String& typed, const juce::String& stored)
{
    uint32_t iterations;
    std::vector<uint8_t> salt, key;
    if (! parse (stored, iterations, salt, key))
        return false;

    const auto derived = derive (typed, salt, iterations);
    return Corvantix::ConstantTimeEquals (derived.data(), key.data(), key.size());
}
}
