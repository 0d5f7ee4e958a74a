/*
 * Builds the command handler families around one set of shared helpers and enters or removes them
 * as a group, with Register and Unregister walking the same list in opposite directions.
 */
#include "handlers/CommandHandlers.h"

#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"

// Members are initialised in the order the header declares them, so the shared helpers exist
// before the families that take them, and imports exists before userCommands, which receives it.
CommandHandlers::CommandHandlers (const HandlerContext& context)
    : machine (MyGlobals),
      machineAccess (MyGlobals),
      chooser (context.commands, context.facts),
      exports (context.commands.GetThreadHandler()),
      runControl (context, machine),
      programFiles (context, chooser),
      imports (context, chooser, exports),
      profiles (context, chooser, exports),
      help (context),
      userCommands (context, machine, imports),
      program (context, machineAccess),
      view (context, machineAccess),
      overrides (context, machineAccess),
      machineIO (context, machineAccess),
      moves (context, machineAccess),
      pointsCamera (context, machineAccess, chooser),
      panels (context, machineAccess),
      controller (context, machineAccess),
      families { &runControl, &programFiles, &imports, &profiles, &help, &userCommands, &program, &view, &overrides,
                 &machineIO, &moves, &pointsCamera, &panels, &controller }
{
}

CommandHandlers::~CommandHandlers()
{
    // Runs while the families are still alive; the members are destroyed only after this body.
    Unregister();
}

void CommandHandlers::Register()
{
    for (auto* family : families)
        family->Register();
}

void CommandHandlers::Unregister()
{
    for (auto it = families.rbegin(); it != families.rend(); ++it)
        (*it)->Unregister();
}
