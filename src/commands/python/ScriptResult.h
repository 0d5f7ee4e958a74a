#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace Corvantix
{
/** What a script hands back through corvantix.result: a number and a text. */
struct ScriptResult
{
    double value = std::numeric_limits<double>::quiet_NaN();
    juce::String text;

    void Reset()
    {
        value = std::numeric_limits<double>::quiet_NaN();
        text.clear();
    }
};
} // namespace Corvantix
