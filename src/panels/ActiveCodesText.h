#pragma once

#include <juce_core/juce_core.h>

namespace Interpreter
{
class ModalStateCls;
}

/*  The lines of code words that the active-code displays show for a modal
    state: the active G-codes, the active M-codes, and feed, spindle speed
    and tool. Every word is followed by one space, except in the feed,
    speed and tool line. Numbers never depend on the locale. */
namespace ActiveCodesText
{
juce::String GCodes (const Interpreter::ModalStateCls& state);
juce::String MCodes (const Interpreter::ModalStateCls& state);
juce::String OtherCodes (const Interpreter::ModalStateCls& state);
/** The motion word of a motion value (G number times 10): 0 G00, 382 G38.2; empty when negative. */
juce::String MotionWord (int motion);
}
