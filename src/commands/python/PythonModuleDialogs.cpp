// The dialog and image functions of the module corvantix. Dialogs are built
// and shown by the installed PythonDialogHost (the user interface); images
// are read on the script's thread and kept in the runtime's image store.
#include "commands/python/PythonArgs.h"
#include "core/TextEncoding.h"
#include "commands/python/PythonDialogHost.h"
#include "commands/python/PythonModuleFunctions.h"

#include "commands/api/ApiContext.h"
#include "globals/MyGlobalsCls.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
using PythonC::Object;
using namespace PythonArgs;

// Not owned. Each call loads the pointer once and goes on using it, so a host that is replaced or
// taken out must stay alive until the calls already running have ended.
std::atomic<PythonDialogHost*> dialogHost { nullptr };

/** Dialog texts keep at most 255 characters. */
juce::String dialogText (const char* utf8)
{
    // Null becomes an empty text. The cut comes after decoding, so it counts characters and not
    // UTF-8 bytes and cannot split one.
    return Corvantix::ExternalUtf8ToJuceString (utf8 != nullptr ? utf8 : "").substring (0, 255);
}

/** The host, or null with "not available" raised. */
PythonDialogHost* hostOrRaise (PythonCls& p)
{
    auto* h = dialogHost.load();
    if (h == nullptr)
        Raise (p, "Python dialogs are not available");
    return h;
}

/** The file of the running script (__main__.__file__), or empty. */
juce::String scriptFileName (PythonCls& p)
{
    // Needs the interpreter's lock. The module, its dictionary and the file object are all
    // borrowed references, so none of them is released here.
    const auto& api = p.Api();
    auto* main = api.PyImport_AddModule ("__main__");
    auto* dict = main != nullptr ? api.PyModule_GetDict (main) : nullptr;
    auto* file = dict != nullptr ? api.PyDict_GetItemString (dict, "__file__") : nullptr;
    // A failed lookup must not leave an error pending, since the calling function still returns a
    // normal result and the interpreter treats a result with an error set as a fault.
    api.PyErr_Clear();
    return file != nullptr && p.IsInstance (file, api.PyUnicode_Type) ? p.TextOf (file) : juce::String();
}

/** The start of every dialog function: the active runtime, the call's
    arguments parsed by format into out..., and the dialog host. False when
    one is missing (the parser or hostOrRaise has raised the error). */
template <typename... Out>
bool dialogCall (Object* args, const char* format, PythonCls*& p, PythonDialogHost*& h, Out*... out)
{
    p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, format, out...))
        return false;
    h = hostOrRaise (*p);
    return h != nullptr;
}

/** Runs change with the interpreter's lock released when handle is still a
    dialog of the host; answers None. */
template <typename F>
Object* onDialog (PythonCls& p, PythonDialogHost& h, unsigned long long handle, F&& change)
{
    // The handle is tested in the same unlocked section, right before its use. Since the lock is
    // released, change must not touch Python objects, which is why the callers convert their texts
    // beforehand. A handle that is no dialog is passed over without an error, and the 0 merely
    // gives Unlocked a value to return.
    Unlocked (p, [&] {
        if (h.IsDialog (handle))
            change();
        return 0;
    });
    return p.NewNone();
}
} // namespace

void SetPythonDialogHost (PythonDialogHost* host) noexcept
{
    // Null takes the host out again; later dialog calls then raise "not available".
    dialogHost.store (host);
}

namespace PythonFunctions
{
Object* DlgNew (Object*, Object* args)
{
    const char* title = nullptr;
    int options = 0, width = 0, height = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "siii", p, h, &title, &options, &width, &height))
        return nullptr;
    const auto text = dialogText (title);
    // The handle goes to the script as a Python integer, which the other dialog functions read
    // back with the format letter K.
    const auto handle = Unlocked (*p, [&] { return h->NewDialog (text, options, width, height); });
    return p->Api().PyLong_FromVoidPtr (reinterpret_cast<void*> (handle));
}

Object* DlgAddLabel (Object*, Object* args)
{
    unsigned long long handle = 0;
    const char* text = nullptr;
    int x = 0, y = 0, w = 0, hgt = 0;
    unsigned int colour = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "KsiiiiI", p, h, &handle, &text, &x, &y, &w, &hgt, &colour))
        return nullptr;
    const auto t = dialogText (text);
    return onDialog (*p, *h, handle, [&] { h->AddLabel (handle, t, x, y, w, hgt, colour); });
}

Object* DlgAddCheckbox (Object*, Object* args)
{
    unsigned long long handle = 0;
    const char* caption = nullptr;
    int value = 0, x = 0, y = 0, w = 0, unused = 0;
    unsigned int colour = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    // The seventh argument has to be supplied for the parse to succeed, but it is not passed to
    // the host.
    if (! dialogCall (args, "KsiiiiiI", p, h, &handle, &caption, &value, &x, &y, &w, &unused, &colour))
        return nullptr;
    const auto t = dialogText (caption);
    return onDialog (*p, *h, handle, [&] { h->AddCheckbox (handle, t, value, x, y, w, colour); });
}

Object* DlgAddInput (Object*, Object* args)
{
    unsigned long long handle = 0;
    const char* caption = nullptr;
    double value = 0, minimum = 0, maximum = 0;
    int decimals = 0, x = 0, y = 0, w = 0, hgt = 0;
    unsigned int colour = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "KsdddiiiiiI", p, h, &handle, &caption, &value, &minimum, &maximum, &decimals, &x, &y, &w,
                      &hgt, &colour))
        return nullptr;
    const auto t = dialogText (caption);
    return onDialog (*p, *h, handle, [&] { h->AddInput (handle, t, value, minimum, maximum, decimals, x, y, w, hgt, colour); });
}

Object* DlgAddImage (Object*, Object* args)
{
    unsigned long long handle = 0;
    const char* name = nullptr;
    int x = 0, y = 0, w = 0, hgt = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "Ksiiii", p, h, &handle, &name, &x, &y, &w, &hgt))
        return nullptr;
    const auto text = dialogText (name);
    // Read here because it uses Python objects and so must run before onDialog releases the lock.
    const auto script = scriptFileName (*p);
    if (handle == 0)
        return p->NewNone();
    // With the script /a/b/run.py, "./img/x.png" becomes /a/b/img/x.png. Other names, and "./"
    // names when no script file is known, are resolved against the profile folder; an absolute
    // path is taken as it is.
    const juce::File file = text.startsWith ("./") && script.isNotEmpty()
                                ? juce::File (script).getSiblingFile (text.substring (2))
                                : MyGlobals.GetProfileFolder().getChildFile (text);
    return onDialog (*p, *h, handle, [&] { h->AddImage (handle, file, text, x, y, w, hgt); });
}

Object* DlgShow (Object*, Object* args)
{
    unsigned long long handle = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "K", p, h, &handle))
        return nullptr;
    // A handle that is no dialog gives False without calling Show. The Python result is built only
    // after Unlocked has returned, when the lock is held again.
    return Bool (*p, Unlocked (*p, [&] { return h->IsDialog (handle) && h->Show (handle); }));
}

Object* DlgGetValue (Object*, Object* args)
{
    unsigned long long handle = 0;
    int index = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "Ki", p, h, &handle, &index))
        return nullptr;
    // Runs with the lock held, unlike the other calls to the host. An unknown handle gives NaN,
    // which compares unequal even to itself, so a script has to test for it with math.isnan.
    const double v = h->IsDialog (handle) ? h->GetValue (handle, index) : std::numeric_limits<double>::quiet_NaN();
    return Float (*p, v);
}

Object* DlgClose (Object*, Object* args)
{
    unsigned long long handle = 0;
    PythonCls* p = nullptr;
    PythonDialogHost* h = nullptr;
    if (! dialogCall (args, "K", p, h, &handle))
        return nullptr;
    return onDialog (*p, *h, handle, [&] { h->Close (handle); });
}

Object* DlgFileOpen (Object*, Object* args)
{
    const char* kind = nullptr;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "s", &kind) || ! ApiContext::IsStarted())
        return nullptr;
    auto* h = hostOrRaise (*p);
    if (h == nullptr)
        return nullptr;
    // Copied while the lock is still held, because kind points into a Python string.
    const juce::String fileKind (kind);
    return Text (*p, Unlocked (*p, [&] { return h->BrowseForFile (fileKind); }));
}

//==============================================================================
Object* ImageOpen (Object*, Object* args)
{
    const char* path = nullptr;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "s", &path))
        return nullptr;
    const juce::String file (path);
    const auto handle = Unlocked (*p, [&] {
        // A relative path starts at the process's working directory, not at the script's folder.
        // For a file that cannot be read, Open returns null and Add turns that into 0, so the
        // script receives the handle 0 instead of an exception.
        return p->Images().Add (PythonImage::Open (juce::File::getCurrentWorkingDirectory().getChildFile (file)));
    });
    return p->Api().PyLong_FromVoidPtr (reinterpret_cast<void*> (handle));
}

Object* ImageClose (Object*, Object* args)
{
    unsigned long long handle = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "K", &handle))
        return nullptr;
    // An unknown or already closed handle is ignored.
    p->Images().Close (handle);
    return p->NewNone();
}

Object* ImageSize (Object*, Object* args)
{
    unsigned long long handle = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "K", &handle))
        return nullptr;
    // This share keeps the image alive until the function returns, even if another thread closes
    // the handle meanwhile.
    const auto image = p->Images().Find (handle);
    if (image == nullptr)
        return nullptr;
    const auto& api = p->Api();
    auto* list = api.PyList_New (2);
    if (list != nullptr)
    {
        // PyList_SetItem takes over the reference to the new number, so it must not be released
        // here.
        api.PyList_SetItem (list, 0, api.PyLong_FromLong (image->GetWidth()));
        api.PyList_SetItem (list, 1, api.PyLong_FromLong (image->GetHeight()));
    }
    return list;
}

Object* ImageGetPixel (Object*, Object* args)
{
    unsigned long long handle = 0;
    unsigned long x = 0, y = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "Kkk", &handle, &x, &y))
        return nullptr;
    const auto image = p->Images().Find (handle);
    if (image == nullptr)
        return nullptr;
    int rgb[3];
    // The letter k does not check the range: a script's -1 arrives as the largest unsigned long.
    // Cast to a signed 64-bit value it is either negative or far beyond the width, so GetPixel
    // answers 0, 0, 0 in both cases.
    image->GetPixel (static_cast<long long> (x), static_cast<long long> (y), rgb);
    const auto& api = p->Api();
    auto* list = api.PyList_New (3);
    if (list != nullptr)
        for (int i = 0; i < 3; ++i)
            api.PyList_SetItem (list, i, api.PyLong_FromLong (rgb[i]));
    return list;
}

Object* ImageGetPixelGray (Object*, Object* args)
{
    unsigned long long handle = 0;
    unsigned long x = 0, y = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "Kkk", &handle, &x, &y))
        return nullptr;
    const auto image = p->Images().Find (handle);
    if (image == nullptr)
        return nullptr;
    // Scales the grey value to the range 0.0 to 1.0, so 51 becomes 0.2; a position outside the
    // image gives 0.0.
    return Float (*p, image->GetGray (static_cast<long long> (x), static_cast<long long> (y)) / 255.0);
}
} // namespace PythonFunctions
} // namespace Corvantix
