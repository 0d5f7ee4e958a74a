#include "HeadlessHandlers.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHandlerTable.h"
#include "commands/CommandsCls.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr int loadTimeoutMs = 20000;

std::string textOf (const CommandCall& call)
{
    return call.args != nullptr && call.args->type == CommandArgsStruct::typeText ? call.args->text : std::string();
}

bool finishLoad()
{
    auto& program = MyGlobals.program;
    return program.WaitForLoad (loadTimeoutMs) && program.success && program.lineCount > 0;
}

bool openCode (const std::string& code)
{
    if (code.empty())
        return false;
    MyGlobals.program.LoadMemory (nullptr, nullptr, nullptr, true, code.data(), static_cast<int> (code.size()), L"", true);
    return finishLoad();
}

bool openFile (const std::string& path)
{
    if (path.empty())
        return false;
    MyGlobals.program.LoadFromFile (nullptr, nullptr, nullptr, true, Corvantix::Utf8ToWide (path));
    return finishLoad();
}

bool startProgram()
{
    return MyGlobals.motionEngine.StartProgram (nullptr, 0, 0, 1);
}
} // namespace

void Headless::RegisterHandlers (CommandsCls& commands)
{
    auto& table = commands.GetHandlers();
    table.Set (CommandIds::fileOpenCode, [] (const CommandCall& call) { return openCode (textOf (call)); });
    table.Set (CommandIds::fileOpenFile, [] (const CommandCall& call) { return openFile (textOf (call)); });
    table.Set (CommandIds::fileClose, [] (const CommandCall&) {
        MyGlobals.program.Close();
        return true;
    });
    table.Set (CommandIds::start, [] (const CommandCall&) { return startProgram(); });
    table.Set (CommandIds::startFile, [] (const CommandCall& call) { return openFile (textOf (call)) && startProgram(); });
    table.Set (CommandIds::startCode, [] (const CommandCall& call) {
        const auto code = textOf (call);
        return ! code.empty() && MyGlobals.motionEngine.StartCode (nullptr, juce::String::fromUTF8 (code.c_str()), false, nullptr);
    });
    table.Set (CommandIds::fileExit, [] (const CommandCall&) {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        return true;
    });
}
