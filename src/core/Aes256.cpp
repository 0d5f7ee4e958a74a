/*
 * Encrypts and decrypts 16-byte blocks with AES-256, each block on its own (ECB). A 32-byte key is
 * expanded into 60 round-key words, which the block functions combine with the state, a 16-byte
 * array stored column by column: row r of column c is state[4 * c + r]. Two process-wide contexts,
 * one per direction, hold a schedule behind a mutex. AesEncrypt and AesDecrypt set the key and
 * process the data in one locked step, while AesEncryptEcb and AesDecryptEcb use whichever key was
 * last set for their direction, by either way.
 */
#include "core/Aes256.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <mutex>

namespace Corvantix
{
namespace
{
// Substitution for encryption and, through AesSubWord, for the key expansion of both directions.
// invSBox must stay its exact inverse, or decryption no longer returns the input.
constexpr uint8_t sBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16
};

constexpr uint8_t invSBox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d
};

// AesExpandKey indexes this by i / 8 - 1; the 60 words of a 256-bit key reach index 6.
constexpr uint8_t roundConstants[10] = { 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36 };

/** One process-wide cipher context: the last key context handed to its set
    call and the schedule made from it. */
struct CipherContext
{
    // Guards key and schedule together. It is not recursive, so setKey and processEcb leave the
    // locking to their callers.
    std::mutex lock;
    AesKeyContext key;
    AesKeySchedule schedule;
};

// The encryption and the decryption context of the process; both start with
// code 0, so nothing is processed until a key has been set.
CipherContext encryptContext;
CipherContext decryptContext;

/** Multiplication by x in GF(2^8), reduced by x^8 + x^4 + x^3 + x + 1. */
inline uint8_t xtime (uint8_t b)
{
    // The cast drops the bit shifted out, and 0x1b folds it back in: 0x80 becomes 0x11b, cut to
    // 0x1b.
    return static_cast<uint8_t> ((b << 1) ^ ((b & 0x80) != 0 ? 0x1b : 0x00));
}

// Multiplies by shift and add, where adding is XOR: a is doubled at each step and added for each
// set bit of b. gfMul (0x02, 0x0e) skips bit 0, then adds 0x04, 0x08 and 0x10 and gives 0x1c.
inline uint8_t gfMul (uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0)
    {
        if ((b & 1) != 0)
            product ^= a;
        a = xtime (a);
        b = static_cast<uint8_t> (b >> 1);
    }
    return product;
}

// Round 14 uses words 56 to 59, the last ones AesExpandKey fills; a higher count would read past
// them.
inline bool validRounds (int rounds) { return rounds >= 1 && rounds <= aesRounds256; }

// The top byte of a word goes to row 0, matching how AesExpandKey packs the key. Round 3, column 1
// takes w[13].
void addRoundKey (uint8_t* state, const AesKeySchedule& schedule, int round)
{
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t w = schedule.w[4 * round + c];
        state[4 * c + 0] ^= static_cast<uint8_t> (w >> 24);
        state[4 * c + 1] ^= static_cast<uint8_t> (w >> 16);
        state[4 * c + 2] ^= static_cast<uint8_t> (w >> 8);
        state[4 * c + 3] ^= static_cast<uint8_t> (w);
    }
}

void subBytes (uint8_t* state)
{
    for (int i = 0; i < aesBlockBytes; ++i)
        state[i] = sBox[state[i]];
}

void invSubBytes (uint8_t* state)
{
    for (int i = 0; i < aesBlockBytes; ++i)
        state[i] = invSBox[state[i]];
}

// The caller holds context.lock. Decryption needs the extra pass over the round keys because
// AesDecryptBlock applies its steps in the forward order.
void setKey (CipherContext& context, const AesKeyContext& key, bool forDecryption)
{
    context.key = key;
    // Another size code is stored but leaves the old schedule in place. processEcb checks the code
    // first, so that schedule is not used.
    if (key.keySizeCode != aesKeySize256)
        return;

    context.schedule = AesKeySchedule {};
    AesExpandKey (key.key, context.schedule);
    if (forDecryption)
        AesInvMixRoundKeys (context.schedule);
}

// The caller holds context.lock, and block must suit the schedule: AesDecryptBlock needs the mixed
// round keys, AesEncryptBlock the plain ones.
void processEcb (const CipherContext& context, const uint8_t* input, uint32_t length, uint8_t* output,
                 void (*block) (const uint8_t*, uint8_t*, const AesKeySchedule&, int))
{
    if (context.key.keySizeCode != aesKeySize256)
        return;

    // Whole blocks only: a length of 40 gives 2 blocks, and the last 8 bytes are neither read nor
    // written. Padding is left to the caller.
    const uint32_t blocks = length / aesBlockBytes;
    for (uint32_t k = 0; k < blocks; ++k)
        block (input + aesBlockBytes * k, output + aesBlockBytes * k, context.schedule, aesRounds256);
}
} // namespace

//==============================================================================
int AesEncrypt (const uint8_t* key, const uint8_t* input, uint32_t length, uint8_t* output)
{
    const std::lock_guard<std::mutex> guard (encryptContext.lock);
    // The key stays in the shared context after the call, so a later AesEncryptEcb uses it until
    // another one is set. Holding the lock over both steps keeps another thread from changing the
    // key between them.
    setKey (encryptContext, AesKeyContext { aesKeySize256, key }, false);
    processEcb (encryptContext, input, length, output, AesEncryptBlock);
    return 0;
}

int AesDecrypt (const uint8_t* key, const uint8_t* input, uint32_t length, uint8_t* output)
{
    const std::lock_guard<std::mutex> guard (decryptContext.lock);
    // As in AesEncrypt, this replaces the key that AesDecryptEcb works with.
    setKey (decryptContext, AesKeyContext { aesKeySize256, key }, true);
    processEcb (decryptContext, input, length, output, AesDecryptBlock);
    return 0;
}

void AesSetEncryptKey (const AesKeyContext& context)
{
    const std::lock_guard<std::mutex> guard (encryptContext.lock);
    setKey (encryptContext, context, false);
}

void AesSetDecryptKey (const AesKeyContext& context)
{
    const std::lock_guard<std::mutex> guard (decryptContext.lock);
    setKey (decryptContext, context, true);
}

void AesEncryptEcb (const uint8_t* input, uint32_t length, uint8_t* output)
{
    const std::lock_guard<std::mutex> guard (encryptContext.lock);
    processEcb (encryptContext, input, length, output, AesEncryptBlock);
}

void AesDecryptEcb (const uint8_t* input, uint32_t length, uint8_t* output)
{
    const std::lock_guard<std::mutex> guard (decryptContext.lock);
    processEcb (decryptContext, input, length, output, AesDecryptBlock);
}

//==============================================================================
void AesEncryptBlock (const uint8_t* input, uint8_t* output, const AesKeySchedule& schedule, int rounds)
{
    if (! validRounds (rounds))
    {
        jassertfalse; // the schedule holds round keys for at most 14 rounds
        return;
    }

    // Working on a copy lets input and output be the same buffer.
    uint8_t state[aesBlockBytes];
    std::memcpy (state, input, sizeof (state));

    addRoundKey (state, schedule, 0);
    // With 14 rounds this runs 13 times. The last round, below the loop, has no AesMixColumns, and
    // round keys 0 to 14 are used in all.
    for (int round = 1; round < rounds; ++round)
    {
        subBytes (state);
        AesShiftRows (state);
        AesMixColumns (state);
        addRoundKey (state, schedule, round);
    }
    subBytes (state);
    AesShiftRows (state);
    addRoundKey (state, schedule, rounds);

    std::memcpy (output, state, sizeof (state));
}

// Takes a schedule that went through AesExpandKey and then AesInvMixRoundKeys, and uses its round
// keys from last to first. An invalid round count leaves output unchanged.
void AesDecryptBlock (const uint8_t* input, uint8_t* output, const AesKeySchedule& schedule, int rounds)
{
    if (! validRounds (rounds))
    {
        jassertfalse; // the schedule holds round keys for at most 14 rounds
        return;
    }

    uint8_t state[aesBlockBytes];
    std::memcpy (state, input, sizeof (state));

    // Equivalent inverse cipher: the same order of steps as the forward cipher,
    // which works because round keys 1..Nr-1 were passed through InvMixColumns.
    addRoundKey (state, schedule, rounds);
    for (int round = rounds - 1; round >= 1; --round)
    {
        invSubBytes (state);
        AesInvShiftRows (state);
        AesInvMixColumns (state);
        addRoundKey (state, schedule, round);
    }
    invSubBytes (state);
    AesInvShiftRows (state);
    addRoundKey (state, schedule, 0);

    std::memcpy (output, state, sizeof (state));
}

//==============================================================================
void AesExpandKey (const uint8_t* key, AesKeySchedule& schedule)
{
    constexpr int nk = aesKey256Bytes / 4;
    constexpr int words = 4 * (aesRounds256 + 1);

    for (int i = 0; i < nk; ++i)
        schedule.w[i] = (static_cast<uint32_t> (key[4 * i]) << 24)
                      | (static_cast<uint32_t> (key[4 * i + 1]) << 16)
                      | (static_cast<uint32_t> (key[4 * i + 2]) << 8)
                      | static_cast<uint32_t> (key[4 * i + 3]);

    // A new word is the one 8 places back XORed with the previous word. At multiples of 8 the
    // previous word is first rotated, substituted and given a round constant; halfway between it
    // is substituted only, a step that shorter AES keys don't have. For i = 56, roundConstants[6]
    // = 0x40 goes into the top byte.
    for (int i = nk; i < words; ++i)
    {
        uint32_t t = schedule.w[i - 1];
        if (i % nk == 0)
            t = AesSubWord ((t << 8) | (t >> 24)) ^ (static_cast<uint32_t> (roundConstants[i / nk - 1]) << 24);
        else if (i % nk == 4)
            t = AesSubWord (t);
        schedule.w[i] = schedule.w[i - nk] ^ t;
    }
}

// InvMixColumns is linear over XOR, so mixing state and key apart and then adding them equals
// mixing their sum. That lets AesDecryptBlock mix before it adds the key. Round keys 0 and 14 stay
// plain, since no mixing step comes directly before they are added. A second call on the same
// schedule would mix again and spoil it.
void AesInvMixRoundKeys (AesKeySchedule& schedule)
{
    for (int round = 1; round < aesRounds256; ++round)
    {
        uint8_t state[aesBlockBytes];
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t w = schedule.w[4 * round + c];
            for (int r = 0; r < 4; ++r)
                state[4 * c + r] = static_cast<uint8_t> (w >> (24 - 8 * r));
        }

        AesInvMixColumns (state);

        for (int c = 0; c < 4; ++c)
            schedule.w[4 * round + c] = (static_cast<uint32_t> (state[4 * c]) << 24)
                                      | (static_cast<uint32_t> (state[4 * c + 1]) << 16)
                                      | (static_cast<uint32_t> (state[4 * c + 2]) << 8)
                                      | static_cast<uint32_t> (state[4 * c + 3]);
    }
}

// Keeps the byte positions, so AesExpandKey does the rotation itself before the call.
uint32_t AesSubWord (uint32_t word)
{
    return (static_cast<uint32_t> (sBox[(word >> 24) & 0xff]) << 24)
         | (static_cast<uint32_t> (sBox[(word >> 16) & 0xff]) << 16)
         | (static_cast<uint32_t> (sBox[(word >> 8) & 0xff]) << 8)
         | static_cast<uint32_t> (sBox[word & 0xff]);
}

uint32_t AesInvSubWord (uint32_t word)
{
    return (static_cast<uint32_t> (invSBox[(word >> 24) & 0xff]) << 24)
         | (static_cast<uint32_t> (invSBox[(word >> 16) & 0xff]) << 16)
         | (static_cast<uint32_t> (invSBox[(word >> 8) & 0xff]) << 8)
         | static_cast<uint32_t> (invSBox[word & 0xff]);
}

void AesShiftRows (uint8_t* state)
{
    // Row r moves r columns to the left.
    uint8_t t[aesBlockBytes];
    // The copy is needed because bytes would otherwise be overwritten before they are read. In row
    // 1, t[1] comes from state[5], and t[13] wraps round to state[1].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * c + r] = state[4 * ((c + r) % 4) + r];
    std::memcpy (state, t, sizeof (t));
}

void AesInvShiftRows (uint8_t* state)
{
    uint8_t t[aesBlockBytes];
    // The same index formula, now on the writing side: state[1] goes to t[5], back where
    // AesShiftRows took it from.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * ((c + r) % 4) + r] = state[4 * c + r];
    std::memcpy (state, t, sizeof (t));
}

// Multiplies each column by the factors 2, 3, 1, 1, moved one place to the right per row; xtime
// (a) ^ a is 3 times a. The column 1, 0, 0, 0 becomes 2, 1, 1, 3.
void AesMixColumns (uint8_t* state)
{
    for (int c = 0; c < 4; ++c)
    {
        uint8_t* col = state + 4 * c;
        // Copied first, because all four results need the old bytes.
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<uint8_t> (xtime (a0) ^ (xtime (a1) ^ a1) ^ a2 ^ a3);
        col[1] = static_cast<uint8_t> (a0 ^ xtime (a1) ^ (xtime (a2) ^ a2) ^ a3);
        col[2] = static_cast<uint8_t> (a0 ^ a1 ^ xtime (a2) ^ (xtime (a3) ^ a3));
        col[3] = static_cast<uint8_t> ((xtime (a0) ^ a0) ^ a1 ^ a2 ^ xtime (a3));
    }
}

// Undoes AesMixColumns with the factors 0x0e, 0x0b, 0x0d, 0x09, again moved one place per row. For
// the column 2, 1, 1, 3 the first byte is 0x1c ^ 0x0b ^ 0x0d ^ 0x1b = 1.
void AesInvMixColumns (uint8_t* state)
{
    for (int c = 0; c < 4; ++c)
    {
        uint8_t* col = state + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<uint8_t> (gfMul (a0, 0x0e) ^ gfMul (a1, 0x0b) ^ gfMul (a2, 0x0d) ^ gfMul (a3, 0x09));
        col[1] = static_cast<uint8_t> (gfMul (a0, 0x09) ^ gfMul (a1, 0x0e) ^ gfMul (a2, 0x0b) ^ gfMul (a3, 0x0d));
        col[2] = static_cast<uint8_t> (gfMul (a0, 0x0d) ^ gfMul (a1, 0x09) ^ gfMul (a2, 0x0e) ^ gfMul (a3, 0x0b));
        col[3] = static_cast<uint8_t> (gfMul (a0, 0x0b) ^ gfMul (a1, 0x0d) ^ gfMul (a2, 0x09) ^ gfMul (a3, 0x0e));
    }
}
} // namespace Corvantix
