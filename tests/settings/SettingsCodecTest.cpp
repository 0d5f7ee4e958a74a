/*
 * Checks how single settings values turn into text and back: integers, doubles, colours,
 * fixed-size text fields and password hashes. Number and colour decoding reports no error: it
 * takes what it can use from the text and otherwise gives 0. Doubles are tested in both directions
 * under a German locale, since a settings file must read the same on every machine. Password
 * hashes carry their own iteration count and salt, so Verify needs only the password and the
 * stored text.
 */
#include "settings/SettingsPassword.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsText.h"
#include "settings/SettingsWriter.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SettingsCodec, IntegersReadUpToTheFirstOtherCharacter)
{
    struct Case { const char* text; int32_t value; };
    // Values out of range stop at the nearest limit instead of wrapping. Reading 1e3 gives 1, as
    // the e ends the number, and "- 3" gives 0, as no digit follows the sign.
    const Case cases[] = {
        { "-1", -1 }, { "500000", 500000 }, { "  12", 12 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "+5", 5 }, { "1e3", 1 }, { "12.7", 12 }, { "- 3", 0 },
        { "99999999999", std::numeric_limits<int32_t>::max() },
        { "-99999999999", std::numeric_limits<int32_t>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsReader::DecodeInt (c.text), c.value) << "'" << c.text << "'";
}

TEST (SettingsCodec, DoublesUseThePointWhateverTheLocale)
{
    struct Case { const char* text; double value; };
    // The comma ends the number, so 12,5 gives 12. Text for NaN or an overflow such as 1e999 gives
    // 0, so neither NaN nor infinity gets into the settings this way.
    const Case cases[] = {
        { "0.5", 0.5 }, { "1e-3", 0.001 }, { "abc", 0.0 }, { "", 0.0 }, { " 2.5", 2.5 },
        { "-0.25x", -0.25 }, { "12,5", 12.0 }, { "nan", 0.0 }, { "1e999", 0.0 }, { "-.5", -0.5 },
    };

    // Stays in force until the test ends, so the encoding below runs under it too. Without the
    // locale the test would prove nothing about the comma, hence the assertion.
    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    ASSERT_TRUE (german.isActive());

    for (const auto& c : cases)
        EXPECT_EQ (SettingsReader::DecodeDouble (c.text), c.value) << "'" << c.text << "'";

    EXPECT_EQ (SettingsWriter::EncodeDouble (0.5), "0.5");
    EXPECT_EQ (SettingsWriter::EncodeDouble (1.0), "1");
    EXPECT_EQ (SettingsWriter::EncodeDouble (2400.0), "2400");
    EXPECT_EQ (SettingsWriter::EncodeDouble (-20.0), "-20");
    EXPECT_EQ (SettingsWriter::EncodeDouble (0.1), "0.1");
    EXPECT_EQ (SettingsWriter::EncodeDouble (-0.52359879), "-0.52359879");

    // Every double reads back unchanged, also those without an exact decimal form.
    for (double v : { 0.1, -0.52359879, 2.8797932657906435, 1e-7, 6.283185307179586, 1.0 / 3.0,
                      (double) 1.2f, 2000000000.0, -1e300, 4.9e-324 })
        EXPECT_EQ (SettingsReader::DecodeDouble (SettingsWriter::EncodeDouble (v)), v) << v;
}

TEST (SettingsCodec, ColoursTakeEveryHexDigitAndSkipTheRest)
{
    struct Case { const char* text; uint32_t value; };
    // The last eight hex digits count: 123456789 loses its leading 1 and gives 0x23456789. In 0x0
    // the x is skipped and both zeros add nothing. Six digits leave the top byte 0.
    const Case cases[] = {
        { "ff0000", 0x00ff0000u }, { "FF0000", 0x00ff0000u }, { "0xff1f2930", 0xff1f2930u },
        { "0x0", 0u }, { "123456789", 0x23456789u }, { "xyz", 0u }, { "#E0D6CC", 0xe0d6ccu },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsReader::DecodeColour (c.text), c.value) << c.text;

    EXPECT_EQ (SettingsWriter::EncodeColour (0), "0x0");
    EXPECT_EQ (SettingsWriter::EncodeColour (0xff1f2930u), "0xff1f2930");
    EXPECT_EQ (SettingsWriter::EncodeColour (0x00ff0000u), "0xff0000");
}

TEST (SettingsCodec, TextFieldsKeepAtMostSizeMinusOneCharacters)
{
    wchar_t field[5];
    // Six characters for a field of five: four fit before the terminator, so the last two are
    // dropped.
    SettingsText::Set (field, juce::String::fromUTF8 ("Fr\xc3\xa4se\xe2\x82\xac"));
    EXPECT_EQ (SettingsText::Get (field), juce::String::fromUTF8 ("Fr\xc3\xa4s"));
    EXPECT_EQ (field[4], 0);

    SettingsText::Set (field, "ab");
    EXPECT_EQ (SettingsText::Get (field), "ab");

    // A field without terminator (filled by someone else) still reads safely.
    for (auto& c : field)
        c = L'x';
    // The read is bounded by the array size, so all five characters come back, one more than Set
    // would store.
    EXPECT_EQ (SettingsText::Get (field), "xxxxx");
}

TEST (SettingsPassword, HashesAreSaltedAndVerifyOnlyTheRightPassword)
{
    juce::String a, b;
    ASSERT_TRUE (SettingsPassword::Hash ("geheim", a, 1000));
    ASSERT_TRUE (SettingsPassword::Hash ("geheim", b, 1000));

    EXPECT_TRUE (SettingsPassword::IsHashForm (a));
    EXPECT_TRUE (a.startsWith ("$pbkdf2-sha256$1000$"));
    EXPECT_FALSE (a.contains ("geheim"));
    EXPECT_NE (a, b);  // a fresh salt each time
    // With the salt of 32 and the key of 64 digits used in the next test, the text has 20 + 32 + 1
    // + 64 = 117 characters.
    EXPECT_LT (a.length(), 160);

    EXPECT_TRUE (SettingsPassword::Verify ("geheim", a));
    EXPECT_TRUE (SettingsPassword::Verify ("geheim", b));
    EXPECT_FALSE (SettingsPassword::Verify ("Geheim", a));
    EXPECT_FALSE (SettingsPassword::Verify ("", a));
    // A stored value that is not in hash form matches nothing, not even the same plain text.
    EXPECT_FALSE (SettingsPassword::Verify ("geheim", "geheim"));

    juce::String withDefault;
    ASSERT_TRUE (SettingsPassword::Hash (juce::String::fromUTF8 ("P\xc3\xa4sswort"), withDefault));
    EXPECT_TRUE (withDefault.startsWith ("$pbkdf2-sha256$100000$"));
    EXPECT_TRUE (SettingsPassword::Verify (juce::String::fromUTF8 ("P\xc3\xa4sswort"), withDefault));
}

TEST (SettingsPassword, OnlyTheExactFormCountsAsAHash)
{
    const juce::String salt = "00112233445566778899aabbccddeeff";
    const juce::String key = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

    EXPECT_TRUE (SettingsPassword::IsHashForm ("$pbkdf2-sha256$1$" + salt + "$" + key));

    for (const juce::String& text : {
             juce::String(), juce::String ("secret"),
             "$pbkdf2-sha256$0$" + salt + "$" + key,                // no iterations
             "$pbkdf2-sha256$010$" + salt + "$" + key,              // leading zero
             "$pbkdf2-sha256$99999999$" + salt + "$" + key,         // beyond the limit
             "$pbkdf2-sha256$1000$" + salt.toUpperCase() + "$" + key,
             "$pbkdf2-sha256$1000$" + salt.substring (2) + "$" + key,  // salt too short
             "$pbkdf2-sha256$1000$" + salt + "$" + key.substring (1),
             "$pbkdf2-sha256$1000$" + salt + "$" + key + "$",
             "$pbkdf2-sha1$1000$" + salt + "$" + key })
        EXPECT_FALSE (SettingsPassword::IsHashForm (text)) << text;
}
