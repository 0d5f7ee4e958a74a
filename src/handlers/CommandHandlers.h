#pragma once

#include "handlers/ExportWorker.h"
#include "handlers/ControllerCommands.h"
#include "handlers/FileChooserCls.h"
#include "handlers/GlobalMachineAccess.h"
#include "handlers/GlobalRunControlMachine.h"
#include "handlers/HandlerContext.h"
#include "handlers/MachineIOCommands.h"
#include "handlers/MoveCommands.h"
#include "handlers/OverrideCommands.h"
#include "handlers/PanelCommands.h"
#include "handlers/PointsCameraCommands.h"
#include "handlers/ProgramCommands.h"
#include "handlers/ProgramFileCommands.h"
#include "handlers/RunControlCommands.h"
#include "handlers/help/HelpCommands.h"
#include "handlers/imports/ImportCommands.h"
#include "handlers/profile/ProfileCommands.h"
#include "handlers/user/UserCommands.h"
#include "handlers/ViewCommands.h"

#include <vector>

class HandlerFamily;

/** Every family of command handlers, made by the application at start-up:
    Register enters them all in the command table (once the table is built),
    Unregister takes them out again at shut-down, before the table goes.

    A new family becomes a member here and is added to the list in the
    constructor; nothing else changes. Message thread. */
class CommandHandlers
{
public:
    explicit CommandHandlers (const HandlerContext& context);
    ~CommandHandlers();

    CommandHandlers (const CommandHandlers&) = delete;
    CommandHandlers& operator= (const CommandHandlers&) = delete;

    void Register();
    void Unregister();

    RunControlCommands& GetRunControl() noexcept { return runControl; }
    ProgramFileCommands& GetProgramFiles() noexcept { return programFiles; }
    FileChooserCls& GetFileChooser() noexcept { return chooser; }
    ImportCommands& GetImports() noexcept { return imports; }
    ProfileCommands& GetProfiles() noexcept { return profiles; }
    HelpCommands& GetHelp() noexcept { return help; }
    UserCommands& GetUserCommands() noexcept { return userCommands; }
    OverrideCommands& GetOverrides() noexcept { return overrides; }
    MachineIOCommands& GetMachineIO() noexcept { return machineIO; }
    ViewCommands& GetView() noexcept { return view; }
    /** What the interpreter reads of the application; the main form publishes its part. */
    GlobalHostInfo& GetHostInfo() noexcept { return machineAccess.GetHostInfo(); }

private:
    // What the families share.
    GlobalRunControlMachine machine;
    GlobalMachineAccess machineAccess;
    FileChooserCls chooser;
    ExportWorker exports;

    // The families, in the order they register.
    RunControlCommands runControl;
    ProgramFileCommands programFiles;
    ImportCommands imports;
    ProfileCommands profiles;
    HelpCommands help;
    UserCommands userCommands;
    ProgramCommands program;
    ViewCommands view;
    OverrideCommands overrides;
    MachineIOCommands machineIO;
    MoveCommands moves;
    PointsCameraCommands pointsCamera;
    PanelCommands panels;
    ControllerCommands controller;

    std::vector<HandlerFamily*> families;
};
