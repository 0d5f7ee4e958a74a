#pragma once

#include <juce_core/juce_core.h>

namespace Corvantix
{
/** The text on the system clipboard, as another program put it there: checked
    once here, so that invalid UTF-8, surrogates and values above 0x10FFFF
    arrive as U+FFFD and never in the strings the program works with. */
juce::String ReadClipboardText();
}
