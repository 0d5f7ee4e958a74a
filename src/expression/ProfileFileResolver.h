#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Corvantix::ExpressionUtils
{
/** Tells the built-ins that read files by name (the file digests) where a
    name lies: a relative name below the current profile's folder, an absolute
    one as it is. The global application object answers it; an evaluator
    without one resolves relative names against the working directory. Not
    deleted through this interface. */
class ProfileFileResolver
{
public:
    virtual juce::File GetProfileFile (const juce::String& name) const = 0;

protected:
    ~ProfileFileResolver() = default;
};
}
