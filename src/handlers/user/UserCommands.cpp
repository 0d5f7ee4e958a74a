/*
 * Runs the operator's own script files from the two menus. Each handler turns the one-based number
 * of the call into a list index, takes a shared reference to the item and hands its file to the
 * motion engine, the Python interpreter, the importer or the general file opener. The lists hold
 * paths and header texts, so the program text itself comes from the disk at the time of the call.
 * After a reload NameCommands has to run for the menu names to match the lists again.
 */
#include "handlers/user/UserCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "commands/python/PythonCls.h"
#include "commands/python/ScriptResult.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/RunControlMachine.h"
#include "handlers/imports/ImportCommands.h"

#include <cmath>

UserCommands::UserCommands (const HandlerContext& c, RunControlMachine& m, ImportCommands& i)
    : HandlerFamily (c), machine (m), imports (i), runEnd (c.commands, c.facts)
{
}

void UserCommands::registerHandlers()
{
    setFamily (CommandFamily::userCommand, &UserCommands::machine_UserCommand);
    setFamily (CommandFamily::generator, &UserCommands::file_Generate);
}

void UserCommands::NameCommands()
{
    // Goes through all slots, not just the filled ones, so names left from a longer list are
    // cleared: with 3 user commands, 837 to 839 get names and 840 to 936 become empty.
    for (int i = 0; i < maxItems; ++i)
    {
        const auto command = userCommands.GetItem (i);
        context.commands.SetCommandName (firstUserCommand + i, command != nullptr ? command->name : juce::String());
        const auto generator = generators.GetItem (i);
        context.commands.SetCommandName (firstGenerator + i, generator != nullptr ? generator->name : juce::String());
    }
}

bool UserCommands::machine_UserCommand (const CommandCall& call)
{
    const int index = call.number - 1;
    const auto* record = context.commands.GetCommand (call.id);
    if (record == nullptr || ! record->enabled.load() || index < 0 || index >= maxItems)
        return false;
    if (! context.facts.IsUIReady() || ! machine.IsReadyForCommand())
        return false;
    // The shared reference keeps the item alive to the end of the call, even when a worker swaps
    // the list meanwhile.
    const auto item = userCommands.GetItem (index);
    if (item == nullptr)
        return false;

    // An empty text ends the command before the editing and Python branches too, although only the
    // G-code branch uses the text.
    const juce::File file (item->path);
    const auto text = CommandsCls::LoadTextFile (file);
    if (text.isEmpty())
        return false;

    // The API test stands first, so keys that happen to be held do not turn an API start into
    // opening an editor. The shift result is not used.
    bool shift = false;
    if (! context.host.IsStartedThroughApi() && context.commands.IsCtrlAltDown (shift))
        return context.commands.OpenFileExternally (file);

    if (! file.getFileExtension().equalsIgnoreCase (".py"))
    {
        if (machine.StartCode (runEnd.Callback(), text))
            return true;
        const auto error = machine.GetCodeError();
        context.shell.ShowMessage (2, Corvantix::Translate ("Error in G-Code!"),
                                   error.isNotEmpty() ? error : Corvantix::Translate ("Unknown error!"));
        return false;
    }

    Corvantix::ScriptResult result;
    // The exec text follows the path after a bar: "a.py" with exec "5 10" is passed as "a.py|5
    // 10", without exec as "a.py".
    const auto reference = item->exec.isNotEmpty() ? item->path + "|" + item->exec : item->path;
    if (MyPython.IsAvailable() && MyPython.RunScript (reference, false, &result))
    {
        // A finite number wins over a text. With neither, nothing is logged and the command still
        // counts as done.
        if (std::isfinite (result.value))
        {
            MyGlobals.LogNewLine (false);
            MyGlobals.LogAppend ("Python Result: " + juce::String (result.value, 6), true);
        }
        else if (result.text.isNotEmpty())
        {
            MyGlobals.LogNewLine (false);
            MyGlobals.LogAppend ("Python Result: " + result.text, true);
        }
        return true;
    }
    // Reached when the interpreter is not available as well as when the script fails.
    MyGlobals.LogNewLine (false);
    MyGlobals.LogAppend ("|!|b|iPython Failed:", true);
    MyGlobals.LogAddLine ("|!|i  " + item->path, true);
    return false;
}

bool UserCommands::file_Generate (const CommandCall& call)
{
    if (IsControllerRunning (context.facts))
        return false;
    const auto item = generators.GetItem (call.number - 1);
    if (item == nullptr)
        return false;
    // The file may have gone since the list was read, so it is checked again here.
    const juce::File file (item->path);
    const int kind = FileKinds::GetFileKindOfFile (file);
    if (! file.existsAsFile() || kind > FileKinds::lastOpenableKind)
        return false;
    // The operator put the generator into the profile and chose it: a script runs without a further question.
    if (kind == FileKinds::kindPython)
        return imports.ImportPython (file, item->exec);
    return context.commands.OpenFile (file, item->exec);
}
