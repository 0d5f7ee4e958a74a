#pragma once

#include <juce_core/juce_core.h>

namespace Corvantix::ExpressionUtils
{
/** One sound slot as the sound_ built-ins drive it: load a sound file into
    it, empty it, play it from its start, stop it, ask whether it plays. A
    slot that cannot sound (no audio device) takes every call and plays
    nothing. Every operation may be called from any evaluating thread. Not
    deleted through this interface. */
class SoundSlot
{
public:
    /** True when the file was taken as the slot's sound; false empties the slot. */
    virtual bool Load (const juce::File& file) = 0;
    virtual void Unload() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;

protected:
    ~SoundSlot() = default;
};
}
