#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Corvantix::ExpressionUtils
{
/** The MIDI output as the midi_ built-ins reach it: a message sent now to
    every open output device. May be called from any evaluating thread. Not
    deleted through this interface. */
class MidiOutput
{
public:
    /** Sends the message now; gives the number of outputs it went to. */
    virtual int Send (const juce::MidiMessage& message) = 0;

protected:
    ~MidiOutput() = default;
};
}
