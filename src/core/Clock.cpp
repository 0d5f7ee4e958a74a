/*
 * Reads the system clock and returns it as seconds in a double.
 */
#include "core/Clock.h"

#include <chrono>
#include <cstdint>

namespace Corvantix
{
double GetTimeSeconds()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The integer division drops any part below a microsecond.
    const auto microseconds = static_cast<std::uint64_t> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (sinceEpoch).count() / 1000);
    return static_cast<double> (microseconds) / 1000000.0;
}
} // namespace Corvantix
