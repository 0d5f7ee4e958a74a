#pragma once

#include <cstdint>
#include <cstdio>

namespace juce
{
class String;
}

namespace Corvantix
{
/*  The part of the Python C interface that the scripting runtime uses,
    declared here because the library is opened at run time by path and the
    build has no Python headers: objects are opaque, and the few layouts the
    runtime touches (the object header, method rows, type specs) are the
    library's own ABI of its 3.x releases. */
namespace PythonC
{
struct Object;

/** The head of every Python object (non-debug builds). */
struct ObjectHead
{
    std::intptr_t refCount;
    Object* type;
};

using CFunction = Object* (*) (Object* self, Object* args);

/** One row of a method table, laid out as the library's PyMethodDef. */
struct MethodDef
{
    const char* name;
    CFunction function;
    int flags;
    const char* doc;
};

/** A type slot and a type spec, laid out as PyType_Slot and PyType_Spec. */
struct TypeSlot
{
    int slot;
    void* function;
};

struct TypeSpec
{
    const char* name;
    int basicSize;
    int itemSize;
    unsigned int flags;
    TypeSlot* slots;
};

constexpr int fileInput = 257;
constexpr int evalInput = 258;
constexpr int methVarArgs = 0x0001;
constexpr unsigned int typeFlagsDefault = 0x40000;
constexpr int slotTypeMethods = 64;
constexpr int slotTypeNew = 65;

inline Object* TypeOf (Object* o) noexcept { return reinterpret_cast<ObjectHead*> (o)->type; }
} // namespace PythonC

/** The addresses of the Python C interface bound from the loaded library,
    by name (Bind). Functions the runtime calls have typed members; every name
    of the binding list is looked up, and a missing required one fails the
    binding. All null while no library is bound. */
struct PythonEntryPoints
{
    using O = PythonC::Object;

    // Data objects
    int* Py_DontWriteBytecodeFlag = nullptr;
    O* _Py_NoneStruct = nullptr;
    O* PyDict_Type = nullptr;
    O* PyUnicode_Type = nullptr;
    O* PyLong_Type = nullptr;
    O* PyFloat_Type = nullptr;
    O** PyExc_KeyError = nullptr;
    O** PyExc_SystemExit = nullptr;
    O** PyExc_RuntimeError = nullptr;

    // Interpreter and lock
    void (*Py_Initialize)() = nullptr;
    void (*Py_InitializeEx) (int) = nullptr;
    int (*Py_IsInitialized)() = nullptr;
    void (*Py_Finalize)() = nullptr;
    void* (*PyEval_SaveThread)() = nullptr;
    void (*PyEval_RestoreThread) (void*) = nullptr;
    int (*PyEval_ThreadsInitialized)() = nullptr;
    void (*PyEval_InitThreads)() = nullptr;
    int (*PyGILState_Ensure)() = nullptr;
    void (*PyGILState_Release) (int) = nullptr;
    int (*PyThreadState_SetAsyncExc) (unsigned long, O*) = nullptr;
    void (*Py_SetProgramName) (const wchar_t*) = nullptr;
    void (*PySys_SetArgvEx) (int, wchar_t**, int) = nullptr;

    // Running code
    O* (*PyRun_StringFlags) (const char*, int, O*, O*, void*) = nullptr;
    O* (*PyRun_FileExFlags) (std::FILE*, const char*, int, O*, O*, int, void*) = nullptr;

    // Identity texts
    wchar_t* (*Py_GetPrefix)() = nullptr;
    wchar_t* (*Py_GetExecPrefix)() = nullptr;
    wchar_t* (*Py_GetProgramFullPath)() = nullptr;
    wchar_t* (*Py_GetProgramName)() = nullptr;
    wchar_t* (*Py_GetPath)() = nullptr;
    wchar_t* (*Py_GetPythonHome)() = nullptr;
    const char* (*Py_GetVersion)() = nullptr;
    const char* (*Py_GetPlatform)() = nullptr;
    const char* (*Py_GetCopyright)() = nullptr;
    const char* (*Py_GetBuildInfo)() = nullptr;

    // Modules and sys
    O* (*PyImport_AddModule) (const char*) = nullptr;
    O* (*PyImport_ImportModule) (const char*) = nullptr;
    O* (*PyImport_ReloadModule) (O*) = nullptr;
    O* (*PyImport_GetModuleDict)() = nullptr;
    int (*PyModule_AddObject) (O*, const char*, O*) = nullptr;
    O* (*PyModule_GetDict) (O*) = nullptr;
    int (*PyModule_AddFunctions) (O*, PythonC::MethodDef*) = nullptr;
    O* (*PySys_GetObject) (const char*) = nullptr;
    int (*PySys_SetObject) (const char*, O*) = nullptr;

    // Objects
    void (*Py_IncRef) (O*) = nullptr;
    void (*Py_DecRef) (O*) = nullptr;
    O* (*PyType_FromSpec) (PythonC::TypeSpec*) = nullptr;
    O* (*PyType_GenericNew) (O*, O*, O*) = nullptr;
    int (*PyType_IsSubtype) (O*, O*) = nullptr;
    O* (*PyDict_GetItemString) (O*, const char*) = nullptr;
    int (*PyDict_SetItemString) (O*, const char*, O*) = nullptr;
    O* (*PyDict_GetItemWithError) (O*, O*) = nullptr;
    O* (*PyObject_CallObject) (O*, O*) = nullptr;
    O* (*PyObject_GetItem) (O*, O*) = nullptr;
    O* (*PyObject_GetAttrString) (O*, const char*) = nullptr;
    O* (*PyObject_Repr) (O*) = nullptr;

    // Errors
    O* (*PyErr_Occurred)() = nullptr;
    void (*PyErr_Clear)() = nullptr;
    void (*PyErr_PrintEx) (int) = nullptr;
    void (*PyErr_Fetch) (O**, O**, O**) = nullptr;
    void (*PyErr_Restore) (O*, O*, O*) = nullptr;
    int (*PyErr_ExceptionMatches) (O*) = nullptr;
    int (*PyErr_GivenExceptionMatches) (O*, O*) = nullptr;
    void (*PyErr_NormalizeException) (O**, O**, O**) = nullptr;
    void (*PyErr_SetString) (O*, const char*) = nullptr;

    // Values
    void (*PyMem_Free) (void*) = nullptr;
    O* (*PyUnicode_FromString) (const char*) = nullptr;
    wchar_t* (*PyUnicode_AsWideCharString) (O*, std::intptr_t*) = nullptr;
    O* (*PyUnicode_FromWideChar) (const wchar_t*, std::intptr_t) = nullptr;
    const char* (*PyUnicode_AsUTF8) (O*) = nullptr;
    O* (*PyBool_FromLong) (long) = nullptr;
    O* (*PyLong_FromLong) (long) = nullptr;
    O* (*PyLong_FromVoidPtr) (void*) = nullptr;
    long long (*PyLong_AsLongLong) (O*) = nullptr;
    long (*PyLong_AsLong) (O*) = nullptr;
    O* (*PyFloat_FromDouble) (double) = nullptr;
    double (*PyFloat_AsDouble) (O*) = nullptr;
    O* (*PyList_New) (std::intptr_t) = nullptr;
    std::intptr_t (*PyList_Size) (O*) = nullptr;
    O* (*PyList_GetItem) (O*, std::intptr_t) = nullptr;
    int (*PyList_SetItem) (O*, std::intptr_t, O*) = nullptr;
    int (*PyList_Append) (O*, O*) = nullptr;
    std::intptr_t (*PyTuple_Size) (O*) = nullptr;
    O* (*PyTuple_GetItem) (O*, std::intptr_t) = nullptr;
    int (*PyArg_ParseTuple) (O*, const char*, ...) = nullptr;

    /** Looks up every name of the binding list in the library handle (dlsym);
        true when all required names were found. Optional names that are
        missing leave their member null. */
    bool Bind (void* libraryHandle);
    /** Every member null again. */
    void Clear() { *this = PythonEntryPoints(); }

    /** Name of the first required entry point the last Bind missed; empty when none. */
    const char* missing = "";
};
} // namespace Corvantix
