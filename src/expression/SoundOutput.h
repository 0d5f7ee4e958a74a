#pragma once

#include "expression/SoundSlot.h"

#include <cstdint>

namespace Corvantix::ExpressionUtils
{
/** The sound output as the beep, siren and sound_ built-ins reach it: the
    tone generator and the numbered sound slots. Without an audio device
    every call is taken and sounds nothing. May be called from any evaluating
    thread. Not deleted through this interface. */
class SoundOutput
{
public:
    /** Ends a running tone and starts a new one: durationMs 0 means until the
        next call; sweep glides between frequencyHz and three times that
        (siren); volume in percent. */
    virtual void PlayTone (uint32_t durationMs, bool sweep, double frequencyHz, double volumePercent) = 0;
    /** Slot k, or null when there is no slot k. */
    virtual SoundSlot* GetPlayer (int k) = 0;

protected:
    ~SoundOutput() = default;
};
}
