/*
 * Gives Python a stream object whose write method passes text to a C++ function. CreateType has to
 * come first: Create makes an object of that type and stores the writer in it, and write later
 * looks the writer up through self. The two writers here split the text at line breaks and append
 * the pieces to the log in MyGlobals.
 */
#include "commands/python/PythonStdio.h"

#include "commands/python/PythonCls.h"
#include "core/StringUtils.h"
#include "globals/MyGlobalsCls.h"

#include <vector>

namespace Corvantix
{
namespace
{
using PythonC::Object;

/** The pieces of text between line breaks, each without CR, LF and TAB at its ends. */
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> pieces;
    StrSplit (text, '\n', pieces, false);
    for (auto& p : pieces)
    {
        // Spaces are kept: "\tok\r" has first 1 and last 2 and becomes "ok". A piece of nothing
        // but these characters becomes empty yet stays in the list, so its line break still
        // counts.
        const auto first = p.find_first_not_of ("\r\n\t");
        const auto last = p.find_last_not_of ("\r\n\t");
        p = first == std::string::npos ? std::string() : p.substr (first, last - first + 1);
    }
    return pieces;
}

Object* writeMethod (Object* self, Object* args)
{
    auto* python = PythonCls::GetActive();
    if (python == nullptr)
        return nullptr;
    const auto& api = python->Api();
    const char* text = nullptr;
    if (! api.PyArg_ParseTuple (args, "s", &text))
        return nullptr;
    // As a module function of corvantix_int, self is the module: no writer.
    const PythonStdio::Writer writer = self != nullptr && python->IsStdio (self)
                              ? reinterpret_cast<PythonStdio::Object*> (self)->writer
                              : nullptr;
    // Without a writer the text is dropped, and the script is told 0 instead of getting an error.
    if (writer == nullptr)
        return api.PyLong_FromLong (0);
    const std::string s (text);
    writer (python, s);
    // The count is in UTF-8 bytes, so writing "é" returns 2.
    return api.PyLong_FromLong (static_cast<long> (s.size()));
}

// Nothing is buffered here, but Python calls flush on its streams, for example for print with
// flush=True, so the method has to exist.
Object* flushMethod (Object*, Object*)
{
    auto* python = PythonCls::GetActive();
    return python != nullptr ? python->NewNone() : nullptr;
}

PythonC::MethodDef stdioMethods[] = {
    { "write", writeMethod, PythonC::methVarArgs, "sys.stdout/stderr.write" },
    { "flush", flushMethod, PythonC::methVarArgs, "sys.stdout/stderr.flush" },
    { nullptr, nullptr, 0, nullptr },
};
} // namespace

PythonC::MethodDef* PythonStdio::GetMethods()
{
    return stdioMethods;
}

PythonC::Object* PythonStdio::CreateType (const PythonEntryPoints& api)
{
    // A heap type from a spec: its object layout is the library's business,
    // so no static type object of a particular release is laid out here.
    static PythonC::TypeSlot slots[] = {
        { PythonC::slotTypeMethods, stdioMethods },
        { PythonC::slotTypeNew, reinterpret_cast<void*> (api.PyType_GenericNew) },
        { 0, nullptr },
    };
    // The static array is initialised on the first call only; this line puts in the address from
    // the api given now.
    slots[1].function = reinterpret_cast<void*> (api.PyType_GenericNew);
    static PythonC::TypeSpec spec = { "corvantix_int.STDIO", static_cast<int> (sizeof (PythonStdio::Object)), 0,
                                      PythonC::typeFlagsDefault, slots };
    return api.PyType_FromSpec (&spec);
}

PythonC::Object* PythonStdio::Create (const PythonEntryPoints& api, PythonC::Object* type, Writer writer)
{
    if (type == nullptr)
        return nullptr;
    // PyType_GenericNew fills the object with zeros, so the writer is null until the assignment
    // below.
    auto* o = api.PyObject_CallObject (type, nullptr);
    if (o != nullptr)
        reinterpret_cast<PythonStdio::Object*> (o)->writer = writer;
    return o;
}

void PythonStdio::LogStdout (PythonCls*, const std::string& text)
{
    const auto pieces = linesOf (text);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // A break goes before every piece but the first, so the text continues the current log
        // line: "a\nb" appends a, starts a line and appends b.
        if (i > 0)
            MyGlobals.LogNewLine (false);
        MyGlobals.LogAppendString (pieces[i], false);
    }
}

void PythonStdio::LogStderr (PythonCls*, const std::string& text)
{
    const auto pieces = linesOf (text);
    // The mark is put only on an empty line, so a message written in several parts gets it once.
    if (MyGlobals.GetLastLogLineLength() == 0)
        MyGlobals.LogAppend ("|!|i", false);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (i > 0)
        {
            MyGlobals.LogNewLine (false);
            // An empty piece leaves its line unmarked; the next write then finds length 0 and adds
            // the mark itself.
            if (! pieces[i].empty())
                MyGlobals.LogAppend ("|!|i", false);
        }
        MyGlobals.LogAppendString (pieces[i], false);
    }
}
} // namespace Corvantix
