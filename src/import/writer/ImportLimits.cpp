/*
 * Checks planned program sizes and input files against the bounds, and words the reasons for
 * refusal. An empty string means accepted; any other is the message for the failed import. The
 * numbers in the messages come from the constants, so they follow a changed bound.
 */
#include "import/writer/ImportLimits.h"

#include "import/writer/GCodeText.h"

#include <cmath>

namespace
{
/** A count for a message: whole digits, never an exponent. */
juce::String countText (double n)
{
    // Rounding up keeps a count just over a bound from reading as the bound itself: 100000.5
    // passes show as 100001. Below 1e18 the value fits a 64-bit integer.
    return n < 1e18 ? juce::String ((juce::int64) std::ceil (n)) : juce::String (n);
}
}

juce::String ImportLimits::CheckProgramSize (double passes, double linesPerPass)
{
    // Compared as doubles: the products of options far out of range must not
    // wrap around an integer.
    if (! (passes <= (double) maxPasses))
        return "the cut needs " + countText (passes) + " passes, more than the " + juce::String (maxPasses)
             + " passes an import writes";
    const double lines = passes * linesPerPass;
    // Written as a negated <= so that NaN is refused too. 50000 passes of 300 lines pass the first
    // test but fail here with 15000000 lines.
    if (! (lines <= (double) maxLines))
        return "the program would have at least " + countText (lines) + " lines, more than the "
             + juce::String (maxLines) + " lines an import writes";
    return {};
}

juce::String ImportLimits::CoordinateOutOfRange (int line)
{
    return CoordinateOutOfRange ("line " + juce::String (line));
}

juce::String ImportLimits::CoordinateOutOfRange (const juce::String& where)
{
    return "a coordinate out of range in " + where;
}

juce::String ImportLimits::ProgramTooLarge()
{
    return "the program would have more than " + juce::String (maxLines) + " lines or "
         + juce::String ((juce::int64) (GCodeText::maxBytes >> 20)) + " MB";
}

juce::String ImportLimits::FileTooLarge()
{
    return "the file is larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
}

juce::String ImportLimits::ReadInputFile (const juce::File& file, juce::MemoryBlock& data)
{
    if (! file.existsAsFile())
        return "the file cannot be read";
    // Tested before loading, so an oversized file is refused without taking memory for it.
    if (file.getSize() > maxFileBytes)
        return FileTooLarge();
    if (! file.loadFileAsData (data))
        return "the file cannot be read";
    return {};
}
