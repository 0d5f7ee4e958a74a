#include "core/Random.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>

namespace Corvantix
{
namespace
{
// The one generator of the process with the lock that serialises its draws.
struct SharedGenerator
{
    SharedGenerator() : engine (makeSeed()) {}

    static std::uint64_t makeSeed()
    {
        try
        {
            std::random_device device;
            return device();
        }
        catch (...)
        {
            // No entropy source on this system: the clock still makes runs
            // differ, which is all the callers need.
            return static_cast<std::uint64_t> (std::chrono::high_resolution_clock::now().time_since_epoch().count());
        }
    }

    std::mutex lock;
    std::mt19937_64 engine;
};

SharedGenerator& sharedGenerator()
{
    // Created on first use; the language guards concurrent first calls.
    static SharedGenerator generator;
    return generator;
}
} // namespace

double RandomDouble01()
{
    auto& generator = sharedGenerator();
    std::uint64_t draw;
    {
        const std::lock_guard<std::mutex> guard (generator.lock);
        draw = generator.engine();
    }
    return static_cast<double> (draw >> 11) * 0x1.0p-53;
}
} // namespace Corvantix
