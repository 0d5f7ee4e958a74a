/*
 * Converts between Python objects and C++ values for the module functions, and releases the
 * interpreter lock around waiting calls. Except while a WithoutLock object lives, callers must
 * hold that lock, since every conversion calls into the interpreter. Result builders hand a new
 * reference to the caller.
 */
#include "commands/python/PythonArgs.h"

#include "core/NumberUtils.h"

namespace Corvantix
{
namespace PythonArgs
{
juce::String FloatText (double value)
{
    // The C locale's point, whatever the process's locale.
    juce::String s (Corvantix::FormatDouble (value, 6, false));
    // The point is checked first so that only decimals lose their zeros: "2.500000" becomes "2.5"
    // and "3.000000" becomes "3", while a text "100" without a point stays whole.
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s;
}

static juce::String typeNameOf (PythonCls& python, Object* o)
{
    const auto& api = python.Api();
    auto* name = api.PyObject_GetAttrString (PythonC::TypeOf (o), "__name__");
    if (name == nullptr)
    {
        api.PyErr_Clear();
        return {};
    }
    const auto text = python.TextOf (name);
    api.Py_DecRef (name);
    return text;
}

bool ToText (PythonCls& python, Object* args, juce::String& text, int limit)
{
    const auto& api = python.Api();
    auto n = api.PyTuple_Size (args);
    if (limit >= 1 && n > limit)
        n = limit;
    for (std::intptr_t i = 0; i < n; ++i)
    {
        // A borrowed reference: the tuple keeps the item alive, so it is not released here.
        auto* a = api.PyTuple_GetItem (args, i);
        if (python.IsInstance (a, api.PyUnicode_Type))
        {
            wchar_t* w = api.PyUnicode_AsWideCharString (a, nullptr);
            if (w == nullptr)
                return false;
            text += juce::String (w);
            api.PyMem_Free (w);
        }
        else if (python.IsInstance (a, api.PyLong_Type))
        {
            text += juce::String (static_cast<juce::int64> (api.PyLong_AsLongLong (a)));
            // An int too large for long long leaves an error set, which must not stay pending when
            // the function returns a result. A bool also takes this branch, as its type derives
            // from int: True gives "1".
            api.PyErr_Clear();
        }
        else if (python.IsInstance (a, api.PyFloat_Type))
        {
            text += FloatText (api.PyFloat_AsDouble (a));
        }
        else
        {
            text += "??" + typeNameOf (python, a);
        }
    }
    return true;
}

Object* Bool (PythonCls& python, bool value) { return python.Api().PyBool_FromLong (value ? 1 : 0); }
Object* Int (PythonCls& python, long long value) { return python.Api().PyLong_FromLong (static_cast<long> (value)); }
Object* Float (PythonCls& python, double value) { return python.Api().PyFloat_FromDouble (value); }

Object* Text (PythonCls& python, const wchar_t* text)
{
    const wchar_t* t = text != nullptr ? text : L"";
    return python.Api().PyUnicode_FromWideChar (t, static_cast<std::intptr_t> (std::wcslen (t)));
}

Object* Text (PythonCls& python, const juce::String& text)
{
    return Text (python, text.toWideCharPointer());
}

Object* Raise (PythonCls& python, const char* message)
{
    // The exported exception symbol is a variable holding the object pointer, hence the
    // dereference; the type symbols used in ToText() are the objects themselves.
    python.Api().PyErr_SetString (*python.Api().PyExc_RuntimeError, message);
    return nullptr;
}

// The saved state must be restored on the same thread, and no Python call may be made in between.
// api comes first because the initialiser of state uses it.
WithoutLock::WithoutLock (PythonCls& python) : api (python.Api()), state (api.PyEval_SaveThread()) {}

WithoutLock::~WithoutLock()
{
    api.PyEval_RestoreThread (state);
}
} // namespace PythonArgs
} // namespace Corvantix
