// Costs of the system layer's hot helpers: an uncontended lock round trip and
// the checksum and cipher over one 256-byte firmware block.
#include "core/Aes256.h"
#include "core/Crc.h"
#include "core/SpinRWLock.h"

#include <benchmark/benchmark.h>

#include <array>

static void BM_SpinReadLockUncontended (benchmark::State& state)
{
    Corvantix::SpinRWLock lock;
    for (auto _ : state)
    {
        // The guard lives for one pass, so each iteration times both the taking and the release of
        // the lock.
        Corvantix::SpinReadLock guard (lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SpinReadLockUncontended);

static void BM_SpinWriteLockUncontended (benchmark::State& state)
{
    Corvantix::SpinRWLock lock;
    for (auto _ : state)
    {
        Corvantix::SpinWriteLock guard (lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SpinWriteLockUncontended);

static void BM_Crc32FirmwareBlock (benchmark::State& state)
{
    std::array<uint8_t, 256> block {};
    // The cast keeps the product modulo 256. As 7 is odd, all 256 bytes differ: byte 36 is 252,
    // byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t> (i * 7);
    for (auto _ : state)
        benchmark::DoNotOptimize (Corvantix::Crc32 (block.data(), 256));
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * 256);
}
BENCHMARK (BM_Crc32FirmwareBlock);

static void BM_AesEncryptFirmwareBlock (benchmark::State& state)
{
    std::array<uint8_t, 32> key {};
    std::array<uint8_t, 256> block {};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t> (i);
    for (auto _ : state)
    {
        // Encrypts in place, so each pass takes the previous pass's output as its input. The
        // content changes all the time, but the length stays at 256 bytes, which the throughput
        // below counts on.
        Corvantix::AesEncrypt (key.data(), block.data(), 256, block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * 256);
}
BENCHMARK (BM_AesEncryptFirmwareBlock);
