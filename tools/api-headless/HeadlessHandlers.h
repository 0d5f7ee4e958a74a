#pragma once

class CommandsCls;

namespace Headless
{
/** The handlers a headless run needs so that a remote client can load, start
    and close programs and end the run: File/Open Code, File/Open File,
    File/Close, Machine/Start, Machine/Start Code, Machine/Start File and
    File/Exit, each a thin call of the loaded program or the motion engine. */
void RegisterHandlers (CommandsCls& commands);
}
