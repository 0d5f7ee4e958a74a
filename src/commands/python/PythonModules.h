#pragma once

#include "commands/python/PythonEntryPoints.h"

namespace Corvantix
{
/** The method tables of the scripting modules corvantix and gcode. */
namespace PythonModules
{
PythonC::MethodDef* GetMainMethods();
PythonC::MethodDef* GetGcodeMethods();
} // namespace PythonModules
} // namespace Corvantix
