#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The stored form of the settings password: a salted one-way hash, never the
    password itself. The text form is
        "$pbkdf2-sha256$" iterations "$" salt "$" key
    with the iteration count in decimal, a random salt of 16 bytes from the
    operating system and the 32-byte PBKDF2-HMAC-SHA256 key, both in lowercase
    hexadecimal. About 120 characters, so it fits the "password" field. */
namespace SettingsPassword
{
/** Iterations for new hashes: about 50 ms on a desktop computer, a few tenths of
    a second on the Raspberry Pi the system runs on; only the password dialog waits. */
constexpr uint32_t defaultIterations = 100000;

/** Largest iteration count a stored hash may name; a larger one is not taken
    as a hash, so that a crafted settings file cannot stall the password check. */
constexpr uint32_t maxIterations = 10000000;

/** Hashes the password (its UTF-8 bytes) with a fresh random salt into the text
    form. False, with hash emptied, only when the system gives no random bytes. */
bool Hash (const juce::String& password, juce::String& hash, uint32_t iterations = defaultIterations);

/** True when text has exactly the hash form (prefix, an iteration count of 1 to
    maxIterations, an even number of 16 to 64 salt digits, 64 key digits). */
bool IsHashForm (const juce::String& text);

/** True when the typed password hashes, with the stored salt and iteration
    count, to the stored key; the comparison takes the same time wherever the
    keys differ. A stored text that is not in the hash form never matches. */
bool Verify (const juce::String& typed, const juce::String& stored);
}
