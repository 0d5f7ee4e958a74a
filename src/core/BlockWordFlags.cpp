/*
 * Queries five words in turn and returns the first non-zero flag unchanged, not reduced to 1.
 */
#include "core/BlockWordFlags.h"

#include <initializer_list>

std::uint8_t AnyTailWordPresent (const BlockWordFlags& words)
{
    for (char letter : { 'H', 'L', '@', '^', 'N' })
        if (const std::uint8_t flag = words.GetWordFlag (letter))
            return flag;
    return 0;
}
