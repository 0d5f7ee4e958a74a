#pragma once

#include "commands/python/PythonCls.h"

#include <juce_core/juce_core.h>

namespace Corvantix
{
/** What the module functions share: arguments to text, the result objects,
    and the interpreter lock let go around calls that may wait. */
namespace PythonArgs
{
using PythonC::Object;

/** Appends the arguments (at most limit when limit >= 1) to text with no
    separator: texts as they are, ints in decimal, floats with up to six
    decimals and no trailing zeros, anything else "??" and its type's name.
    False when a text could not be converted (its Python error is set). */
bool ToText (PythonCls& python, Object* args, juce::String& text, int limit = 0);

/** A float as ToText writes it. */
juce::String FloatText (double value);

Object* Bool (PythonCls& python, bool value);
Object* Int (PythonCls& python, long long value);
Object* Float (PythonCls& python, double value);
/** A str of the wide text; null gives an empty str. */
Object* Text (PythonCls& python, const wchar_t* text);
Object* Text (PythonCls& python, const juce::String& text);

/** Raises RuntimeError with the text; gives null for the function to return. */
Object* Raise (PythonCls& python, const char* message);

/** Lets other Python threads run while the calling thread waits for the
    system (the message thread, a command) and takes the lock back after. */
class WithoutLock
{
public:
    explicit WithoutLock (PythonCls& python);
    ~WithoutLock();

    WithoutLock (const WithoutLock&) = delete;
    WithoutLock& operator= (const WithoutLock&) = delete;

private:
    const PythonEntryPoints& api;
    void* state;
};

/** Runs f without the interpreter lock and gives its result. */
template <typename F>
auto Unlocked (PythonCls& python, F&& f) -> decltype (f())
{
    const WithoutLock unlocked (python);
    return f();
}
} // namespace PythonArgs
} // namespace Corvantix
