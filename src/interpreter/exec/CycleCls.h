#pragma once

#include <cstdint>

namespace Interpreter
{

/** The state of the canned cycle in progress: its motion code and the call
    depth at which it began, so that block execution knows when a new motion
    code ends it. The cycle program generators keep their working values here
    as well; until they exist a cycle code reaches the block checks unexecuted. */
class CycleCls
{
public:
    void Reset() noexcept
    {
        motionCode = -1;
        depth = 0;
    }

    int32_t motionCode = -1;   ///< G value times ten of the cycle, -1 none
    int32_t depth = 0;         ///< number of call frames when it began
};

} // namespace Interpreter
