#include "core/Position.h"

#include <juce_core/juce_core.h>

POSITION::POSITION (const char* mask) noexcept
{
    jassert (mask != nullptr);
    for (int i = 0; i < numAxes; ++i)
        axes[i] = (mask != nullptr && mask[i] != 0) ? 1.0 : 0.0;
}

double& POSITION::Scratch() noexcept
{
    // One value per thread, so that writes through bad indices on different
    // threads never race; reset on every hand-out so that a read gives 0 like Get.
    thread_local double scratch = 0.0;
    scratch = 0.0;
    return scratch;
}

const POSITION& POSITION::SharedUndefined()
{
    static const POSITION shared (Undefined());
    return shared;
}

const POSITION& POSITION::SharedZero()
{
    static const POSITION shared (Zero());
    return shared;
}

const POSITION& POSITION::SharedOne()
{
    static const POSITION shared (One());
    return shared;
}
