#pragma once

#include "commands/python/PythonEntryPoints.h"

namespace Corvantix
{
/** The method tables of the scripting modules corvantix and gcode. */
namespace PythonModules
{
PythonC::MethodDef* GetMainMethods();
PythonC::MethodDef* GetGcodeMethods();
/** Rows of a method table without its closing row. */
int CountMethods (const PythonC::MethodDef* table);
} // namespace PythonModules
} // namespace Corvantix
