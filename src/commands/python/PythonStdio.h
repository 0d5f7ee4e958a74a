#pragma once

#include "commands/python/PythonEntryPoints.h"

#include <string>

namespace Corvantix
{
class PythonCls;

/** The output object type corvantix_int.STDIO: Python's standard output and
    error while a script runs. Each object carries a writer that receives
    every written text; the two writers put it into the log, plain or as an
    italic attention line. Objects a script makes from the type have no writer
    and write nothing. */
namespace PythonStdio
{
using Writer = void (*) (PythonCls* python, const std::string& text);

/** The STDIO object layout: the object head, then the writer. */
struct Object
{
    PythonC::ObjectHead head;
    Writer writer;
};

/** The type object (a new reference), or null with the Python error set. */
PythonC::Object* CreateType (const PythonEntryPoints& api);

/** A new STDIO object with writer, or null. */
PythonC::Object* Create (const PythonEntryPoints& api, PythonC::Object* type, Writer writer);

/** The method rows write and flush, also added to corvantix_int as functions. */
PythonC::MethodDef* GetMethods();

void LogStdout (PythonCls* python, const std::string& text);
void LogStderr (PythonCls* python, const std::string& text);
} // namespace PythonStdio
} // namespace Corvantix
