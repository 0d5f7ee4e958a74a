#include "shell/ClipboardText.h"

#include "core/TextEncoding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace Corvantix
{
juce::String ReadClipboardText()
{
    // The framework keeps the bytes of another program's selection as they
    // came (re-encoded, surrogates and all); the check is the same as for a file.
    const juce::String text = juce::SystemClipboard::getTextFromClipboard();
    const char* bytes = text.toRawUTF8();
    const std::size_t size = std::strlen (bytes);
    return IsWellFormedUtf8 (bytes, size) ? text : ExternalUtf8ToJuceString (bytes, size);
}
}
