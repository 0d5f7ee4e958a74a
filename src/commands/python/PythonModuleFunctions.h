#pragma once

#include "commands/python/PythonEntryPoints.h"

namespace Corvantix
{
/** The module functions that act on dialogs and images (the corvantix rows
    the main table takes from here). */
namespace PythonFunctions
{
using PythonC::Object;

Object* DlgNew (Object*, Object* args);
Object* DlgShow (Object*, Object* args);
Object* DlgClose (Object*, Object* args);
Object* DlgAddLabel (Object*, Object* args);
Object* DlgAddCheckbox (Object*, Object* args);
Object* DlgAddInput (Object*, Object* args);
Object* DlgAddImage (Object*, Object* args);
Object* DlgGetValue (Object*, Object* args);
Object* DlgFileOpen (Object*, Object* args);

Object* ImageOpen (Object*, Object* args);
Object* ImageClose (Object*, Object* args);
Object* ImageSize (Object*, Object* args);
Object* ImageGetPixel (Object*, Object* args);
Object* ImageGetPixelGray (Object*, Object* args);
} // namespace PythonFunctions
} // namespace Corvantix
