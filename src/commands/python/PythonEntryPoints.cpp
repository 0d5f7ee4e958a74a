/*
 * Fills a table of pointers to the Python C interface from a library that was opened at run time.
 * A fixed list pairs each symbol name with the table member that receives its address, or with no
 * member, and marks it as required or optional. Bind empties the table, walks the list once, asks
 * the dynamic loader for each name and stores what it finds. A single absent required name makes
 * the result false and is kept for the error report, while an absent optional name only leaves its
 * member null, so callers must test such members before calling through them.
 */
#include "commands/python/PythonEntryPoints.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace Corvantix
{
namespace
{
// One row of the binding list. A row points into one particular PythonEntryPoints object, so it is
// of use only while that object stays where it is; copying the object does not carry its rows
// along.
struct Binding
{
    // The exact exported symbol name. It must be a string literal or live as long, because Bind
    // keeps this pointer in missing after the list itself has been destroyed.
    const char* name;
    void* slot;     ///< address of the member that keeps the address; null: looked up only
    bool required;
};

/** The library's 3.x releases dropped some names of older ones; those the
    runtime can do without are optional and never fail the binding. */
constexpr bool optional = false;
// Marks a name whose absence makes Bind return false. This also holds for rows without a slot:
// Py_Exit is stored nowhere, yet a library without it is rejected.
constexpr bool required = true;
} // namespace

// Builds the rows for the given object, with each slot being the address of the pointer member and
// not the pointer it holds. Slots are untyped, so the compiler cannot notice a row that names one
// function and points at the member of another; keep the name and the member the same when adding
// a row. Row order decides only which absent required name is reported. A new typed member needs a
// row here, or it stays null after every Bind.
static std::vector<Binding> bindingsOf (PythonEntryPoints& e)
{
    // In the order of the original interface list, then the names the
    // runtime needs besides them (reference counts, the heap type of the
    // output objects, thread stop requests and error texts).
    return {
        { "Py_DontWriteBytecodeFlag", &e.Py_DontWriteBytecodeFlag, required },
        { "_Py_NoneStruct", &e._Py_NoneStruct, required },
        { "Py_Initialize", &e.Py_Initialize, required },
        { "Py_InitializeEx", &e.Py_InitializeEx, optional },
        { "Py_IsInitialized", &e.Py_IsInitialized, required },
        { "Py_Finalize", &e.Py_Finalize, required },
        { "Py_Exit", nullptr, required },
        { "PyErr_SetInterrupt", nullptr, required },
        { "Py_AddPendingCall", nullptr, required },
        { "PyEval_SaveThread", &e.PyEval_SaveThread, required },
        { "PyEval_RestoreThread", &e.PyEval_RestoreThread, required },
        { "PyThreadState_Swap", nullptr, required },
        { "PyEval_ThreadsInitialized", &e.PyEval_ThreadsInitialized, optional },
        { "PyEval_InitThreads", &e.PyEval_InitThreads, optional },
        { "PyGILState_Ensure", &e.PyGILState_Ensure, required },
        { "PyGILState_Release", &e.PyGILState_Release, required },
        { "PyRun_StringFlags", &e.PyRun_StringFlags, required },
        { "PyRun_FileExFlags", &e.PyRun_FileExFlags, required },
        { "_Py_wfopen", nullptr, optional },
        { "_Py_fopen", nullptr, optional },
        { "Py_GetPrefix", &e.Py_GetPrefix, optional },
        { "Py_GetExecPrefix", &e.Py_GetExecPrefix, optional },
        { "Py_GetProgramFullPath", &e.Py_GetProgramFullPath, optional },
        { "Py_GetProgramName", &e.Py_GetProgramName, optional },
        { "Py_SetProgramName", &e.Py_SetProgramName, optional },
        { "Py_GetPath", &e.Py_GetPath, optional },
        { "Py_SetPath", nullptr, optional },
        { "Py_SetPythonHome", nullptr, optional },
        { "Py_GetPythonHome", &e.Py_GetPythonHome, optional },
        { "Py_GetVersion", &e.Py_GetVersion, required },
        { "Py_GetPlatform", &e.Py_GetPlatform, required },
        { "Py_GetCopyright", &e.Py_GetCopyright, required },
        { "Py_GetBuildInfo", &e.Py_GetBuildInfo, required },
        { "PySys_SetArgvEx", &e.PySys_SetArgvEx, optional },
        { "PyImport_AddModule", &e.PyImport_AddModule, required },
        { "PyImport_ImportModule", &e.PyImport_ImportModule, required },
        { "PyImport_Import", nullptr, required },
        { "PyImport_ReloadModule", &e.PyImport_ReloadModule, required },
        { "PyImport_GetModuleDict", &e.PyImport_GetModuleDict, required },
        { "PyImport_AppendInittab", nullptr, required },
        { "PyModule_Create2", nullptr, required },
        { "PyModule_AddObject", &e.PyModule_AddObject, required },
        { "PyModule_GetDict", &e.PyModule_GetDict, required },
        { "PyModule_GetNameObject", nullptr, required },
        { "PyModule_AddFunctions", &e.PyModule_AddFunctions, required },
        { "Py_BuildValue", nullptr, required },
        { "PyDict_Type", &e.PyDict_Type, required },
        { "PyDict_New", nullptr, required },
        { "PyDict_GetItem", nullptr, required },
        { "PyDict_SetItem", nullptr, required },
        { "PyDict_GetItemString", &e.PyDict_GetItemString, required },
        { "PyDict_SetItemString", &e.PyDict_SetItemString, required },
        { "PyDict_DelItemString", nullptr, required },
        { "PyDict_GetItemWithError", &e.PyDict_GetItemWithError, required },
        { "PyCapsule_New", nullptr, required },
        { "PyCapsule_GetPointer", nullptr, required },
        { "PyCapsule_Import", nullptr, required },
        { "_PyNone_Type", nullptr, required },
        { "PyObject_CallObject", &e.PyObject_CallObject, required },
        { "PyObject_CallMethod", nullptr, required },
        { "PyObject_CallFunction", nullptr, required },
        { "PyObject_CallFunctionObjArgs", nullptr, required },
        { "PyObject_GetItem", &e.PyObject_GetItem, required },
        { "PyObject_GetAttrString", &e.PyObject_GetAttrString, required },
        { "PyObject_SetAttrString", nullptr, required },
        { "PyCallable_Check", nullptr, required },
        { "PyObject_Repr", &e.PyObject_Repr, required },
        { "PySet_New", nullptr, required },
        { "PySet_Add", nullptr, required },
        { "PySet_Contains", nullptr, required },
        { "PySys_GetObject", &e.PySys_GetObject, required },
        { "PySys_SetObject", &e.PySys_SetObject, required },
        { "PyTraceBack_Type", nullptr, required },
        { "PyErr_Occurred", &e.PyErr_Occurred, required },
        { "PyErr_Clear", &e.PyErr_Clear, required },
        { "PyErr_Print", nullptr, required },
        { "PyErr_PrintEx", &e.PyErr_PrintEx, required },
        { "PyErr_Display", nullptr, required },
        { "PyErr_Fetch", &e.PyErr_Fetch, required },
        { "PyErr_ExceptionMatches", &e.PyErr_ExceptionMatches, required },
        { "PyErr_GivenExceptionMatches", &e.PyErr_GivenExceptionMatches, required },
        { "PyErr_NormalizeException", &e.PyErr_NormalizeException, required },
        { "PyException_SetTraceback", nullptr, required },
        { "PyException_GetTraceback", nullptr, required },
        { "PyException_GetCause", nullptr, required },
        { "PyException_GetContext", nullptr, required },
        { "PyType_IsSubtype", &e.PyType_IsSubtype, required },
        { "PyType_Ready", nullptr, required },
        { "PyType_GenericNew", &e.PyType_GenericNew, required },
        { "PyMem_Malloc", nullptr, required },
        { "PyMem_Calloc", nullptr, required },
        { "PyMem_Realloc", nullptr, required },
        { "PyMem_Free", &e.PyMem_Free, required },
        { "PyUnicode_Type", &e.PyUnicode_Type, required },
        { "PyUnicode_FromString", &e.PyUnicode_FromString, required },
        { "PyUnicode_AsWideCharString", &e.PyUnicode_AsWideCharString, required },
        { "PyUnicode_FromWideChar", &e.PyUnicode_FromWideChar, required },
        { "PyBool_Type", nullptr, required },
        { "PyBool_FromLong", &e.PyBool_FromLong, required },
        { "PyLong_Type", &e.PyLong_Type, required },
        { "PyLong_FromLong", &e.PyLong_FromLong, required },
        { "PyLong_FromUnsignedLong", nullptr, required },
        { "PyLong_FromSize_t", nullptr, required },
        { "PyLong_FromLongLong", nullptr, required },
        { "PyLong_FromUnsignedLongLong", nullptr, required },
        { "PyLong_FromDouble", nullptr, required },
        { "PyLong_FromString", nullptr, required },
        { "PyLong_FromVoidPtr", &e.PyLong_FromVoidPtr, required },
        { "PyLong_AsLong", &e.PyLong_AsLong, required },
        { "PyLong_AsUnsignedLong", nullptr, required },
        { "PyLong_AsLongLong", &e.PyLong_AsLongLong, required },
        { "PyLong_AsUnsignedLongLong", nullptr, required },
        { "PyLong_AsDouble", nullptr, required },
        { "PyLong_AsVoidPtr", nullptr, required },
        { "PyFloat_Type", &e.PyFloat_Type, required },
        { "PyFloat_FromString", nullptr, required },
        { "PyFloat_FromDouble", &e.PyFloat_FromDouble, required },
        { "PyFloat_AsDouble", &e.PyFloat_AsDouble, required },
        { "PyList_New", &e.PyList_New, required },
        { "PyList_Size", &e.PyList_Size, required },
        { "PyList_GetItem", &e.PyList_GetItem, required },
        { "PyList_SetItem", &e.PyList_SetItem, required },
        { "PyList_Insert", nullptr, required },
        { "PyList_Append", &e.PyList_Append, required },
        { "PyTuple_New", nullptr, required },
        { "PyTuple_Size", &e.PyTuple_Size, required },
        { "PyTuple_GetItem", &e.PyTuple_GetItem, required },
        { "PyTuple_SetItem", nullptr, required },
        { "PyArg_ParseTuple", &e.PyArg_ParseTuple, required },
        { "PyExc_KeyError", &e.PyExc_KeyError, required },
        // Besides the list above.
        { "Py_IncRef", &e.Py_IncRef, required },
        { "Py_DecRef", &e.Py_DecRef, required },
        { "PyType_FromSpec", &e.PyType_FromSpec, required },
        { "PyThreadState_SetAsyncExc", &e.PyThreadState_SetAsyncExc, required },
        { "PyExc_SystemExit", &e.PyExc_SystemExit, required },
        { "PyExc_RuntimeError", &e.PyExc_RuntimeError, required },
        { "PyErr_Restore", &e.PyErr_Restore, required },
        { "PyErr_SetString", &e.PyErr_SetString, required },
        { "PyUnicode_AsUTF8", &e.PyUnicode_AsUTF8, required },
    };
}

// Resolves all rows in one pass and returns whether every required name was found. The handle is
// only read here, not closed, and the stored addresses are valid only as long as the library stays
// loaded, so Clear must come before any use that follows an unload.
bool PythonEntryPoints::Bind (void* libraryHandle)
{
    // Comes first so that nothing from an earlier library survives, neither an address nor the
    // name in missing. Clear assigns to this object in place, so the member addresses taken for
    // the list below remain right.
    Clear();
    // A null handle is refused before any lookup, because dlsym may take a null handle as its
    // default search scope and find symbols elsewhere in the process. In this case the result is
    // false while missing is still empty.
    if (libraryHandle == nullptr)
        return false;
    bool complete = true;
    // The loop goes on after a miss, so even when the result is false the members whose names were
    // found hold addresses.
    for (const auto& b : bindingsOf (*this))
    {
        // For a function this is its entry address. For a data symbol it is the address of the
        // variable: PyDict_Type is itself the type object, so its member is O*, whereas
        // PyExc_KeyError is a variable that holds a pointer to the exception, so its member is O**
        // and must be dereferenced once more.
        void* address = ::dlsym (libraryHandle, b.name);
        // Testing complete as well keeps the first miss only. If Py_Finalize and PyErr_Print are
        // both absent, missing names Py_Finalize, which stands earlier in the list; an absent
        // Py_InitializeEx never gets here because it is optional.
        if (address == nullptr && b.required && complete)
        {
            complete = false;
            missing = b.name;
        }
        // Every member is one pointer wide, whatever it points to.
        if (b.slot != nullptr)
            std::memcpy (b.slot, &address, sizeof (address));
    }
    return complete;
}
} // namespace Corvantix
