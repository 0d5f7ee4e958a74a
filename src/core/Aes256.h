#pragma once

#include <cstdint>

/** AES (FIPS-197) with a 256-bit key, used in electronic-codebook fashion on
    whole 16-byte blocks: the firmware transfer encrypts each block it sends with
    the transfer key. There is no chaining, no initialisation vector and no
    padding; a trailing part of less than 16 bytes is neither read nor written.

    The building blocks (key expansion, the round transformations, one block in
    and out) are plain functions over caller-owned data. On top of them sit two
    process-wide cipher contexts, one for encryption and one for decryption:
    AesSetEncryptKey / AesSetDecryptKey store a key in its context and
    AesEncryptEcb / AesDecryptEcb use whatever the last set call left. The
    one-call wrappers AesEncrypt and AesDecrypt set the key and process the
    buffer as one step. Each context is guarded by a lock, so calls from several
    threads never race; a caller that pairs a separate set call with a later
    ECB call must still make sure no other thread sets a key in between, which
    the one-call wrappers do for it. */
namespace Corvantix
{
/** Key-size code of a 256-bit key; the only code that is served. */
constexpr int32_t aesKeySize256 = 2;
constexpr int aesBlockBytes = 16;
constexpr int aesKey256Bytes = 32;
/** Rounds of AES-256. */
constexpr int aesRounds256 = 14;

/** A key-size code and the caller's key bytes (not copied: they are read
    while the schedule is expanded, and must stay valid until then). */
struct AesKeyContext
{
    int32_t keySizeCode = 0;
    const uint8_t* key = nullptr;
};

/** The expanded key w[0..59] of FIPS-197; word i holds key bytes 4i..4i+3 with
    byte 4i as its most significant byte. Round key r is words 4r..4r+3. */
struct AesKeySchedule
{
    uint32_t w[4 * (aesRounds256 + 1)] {};
};

//==============================================================================
/** Sets up the encryption context with this 32-byte key and encrypts
    length / 16 whole blocks from input to output (which may be the same
    buffer). Returns 0. */
int AesEncrypt (const uint8_t* key, const uint8_t* input, uint32_t length, uint8_t* output);
/** The same for decryption. Returns 0. */
int AesDecrypt (const uint8_t* key, const uint8_t* input, uint32_t length, uint8_t* output);

/** Stores the context as the encryption context; with code 2 the schedule is
    cleared and the key expanded into it. Any other code keeps the old schedule
    and makes AesEncryptEcb do nothing. */
void AesSetEncryptKey (const AesKeyContext& context);
/** As AesSetEncryptKey, preparing the schedule for the equivalent inverse cipher. */
void AesSetDecryptKey (const AesKeyContext& context);

/** Encrypts the whole blocks of input into output with the encryption context;
    does nothing while that context holds no 256-bit key. */
void AesEncryptEcb (const uint8_t* input, uint32_t length, uint8_t* output);
/** Decrypts the whole blocks of input into output with the decryption context. */
void AesDecryptEcb (const uint8_t* input, uint32_t length, uint8_t* output);

//==============================================================================
// Building blocks.

/** FIPS-197 Cipher of one block. The whole input is read before the output is
    written, so both may be the same block. rounds must be 1 to 14. */
void AesEncryptBlock (const uint8_t* input, uint8_t* output, const AesKeySchedule& schedule, int rounds);
/** FIPS-197 equivalent inverse cipher of one block, with a schedule prepared by
    AesExpandKey followed by AesInvMixRoundKeys. rounds must be 1 to 14. */
void AesDecryptBlock (const uint8_t* input, uint8_t* output, const AesKeySchedule& schedule, int rounds);

/** FIPS-197 KeyExpansion of a 32-byte key (Nk = 8, Nr = 14). */
void AesExpandKey (const uint8_t* key, AesKeySchedule& schedule);
/** InvMixColumns on each of round keys 1 to 13. */
void AesInvMixRoundKeys (AesKeySchedule& schedule);

uint32_t AesSubWord (uint32_t word);
uint32_t AesInvSubWord (uint32_t word);

/** The FIPS-197 transformations of a 16-byte state held column by column
    (byte 4c + r is row r of column c), in place. */
void AesShiftRows (uint8_t* state);
void AesInvShiftRows (uint8_t* state);
void AesMixColumns (uint8_t* state);
void AesInvMixColumns (uint8_t* state);
} // namespace Corvantix
