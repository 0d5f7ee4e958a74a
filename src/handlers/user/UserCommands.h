#pragma once

#include "handlers/HandlerFamily.h"
#include "handlers/RunEndRefresh.h"
#include "handlers/user/UserDefinedCls.h"

class ImportCommands;
class RunControlMachine;

/** The profile's own commands: the user commands of "Machine/User Commands"
    (the files of "UserCmd", CommandIDs 837 to 936) and the generators of
    "File/Generate" (the files of "UserGen", 120 to 219). The family owns
    both lists; the settings application reloads them on its workers.

    A G-code user command runs its text through the motion engine as a code
    start; a Python one (".py" in any case) runs synchronously through the
    embedded interpreter with its exec text, and its result goes to the log.
    With Ctrl and Alt held (not when started through the C API) the file is
    opened for editing instead. A generator opens its file by its kind: a
    program loads, a drawing opens its import, a Python script builds the
    program. Message thread. */
class UserCommands : public HandlerFamily
{
public:
    static constexpr CommandID firstUserCommand = 837, firstGenerator = 120;
    static constexpr int maxItems = 100;

    UserCommands (const HandlerContext& context, RunControlMachine& machine, ImportCommands& imports);

    bool machine_UserCommand (const CommandCall& call);
    bool file_Generate (const CommandCall& call);

    UserDefinedCodeCls& GetUserCommands() noexcept { return userCommands; }
    UserDefinedGenCls& GetGenerators() noexcept { return generators; }

    /** Names the commands of both families after the lists (the menus show them). */
    void NameCommands();

protected:
    void registerHandlers() override;

private:
    RunControlMachine& machine;
    ImportCommands& imports;
    RunEndRefresh runEnd;
    UserDefinedCodeCls userCommands;
    UserDefinedGenCls generators;
};
