// corvantix-headless [-p FOLDER]: see CMakeLists.txt and Headless::Usage.
#include "HeadlessHandlers.h"
#include "ApiHostStandIn.h"
#include "FormStandIn.h"
#include "HeadlessOptions.h"

#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "commands/api/ApiContext.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "interpreter/run/GMCodeTables.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <optional>
#include <cstdio>
#include <string>

/** Set by SIGTERM or SIGINT; the dispatch loop polls it. */
volatile std::sig_atomic_t headlessStopRequested = 0;

namespace
{
void stopOnSignal (int)
{
    headlessStopRequested = 1;
}

void prepareProgram (Corvantix::ExpressionUtils::Evaluator& evaluator, Corvantix::BuiltInScriptSource& scripts)
{
    auto& program = MyGlobals.program;
    // M2 to M6 and the measuring subroutines find their built-in texts, as in the window program.
    program.SetBuiltInScripts (&scripts);
    // First: the modal state starts from the settings record it is linked to.
    program.ApplySettings (MyGlobals.GetProfileFolder().getFullPathName().toWideCharPointer(), MySettings);
    program.modalState.Reset (true, true, true);
    program.modalState.SetMachineStateProvider (&MyGlobals.machineState);
    program.modalState.RegisterSystemParameters();
    evaluator.AddSymbolProvider (&program.modalState);
    program.SetExpressionEvaluator (&evaluator);
}

// What the main form's refresh does in a full run, as far as a client can see
// it: the derived positions; and the end of the loop once a signal came.
class Refresh : public juce::Timer
{
public:
    explicit Refresh (CommandsCls& c) : commands (c) {}

    void timerCallback() override
    {
        MyGlobals.machineState.UpdatePositions (&MyGlobals.program.modalState, MySettings.units == 1);
        commands.UpdateCommandStates (0, 0);
        if (headlessStopRequested != 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

private:
    CommandsCls& commands;
};
} // namespace

int main (int argc, char** argv)
{
    const Headless::Options options = Headless::ParseOptions (argc, argv);
    if (options.help)
    {
        std::fputs (Headless::Usage(), stdout);
        return 0;
    }
    if (options.error.isNotEmpty())
    {
        std::fprintf (stderr, "corvantix-headless: %s\n\n%s", options.error.toRawUTF8(), Headless::Usage());
        return 2;
    }
    std::string folderError;
    const juce::File profiles = Headless::ProfilesFolder (options, folderError);
    if (profiles == juce::File() || ! profiles.getChildFile ("Headless").createDirectory())
    {
        std::fprintf (stderr, "corvantix-headless: no profiles folder: %s\n",
                      folderError.empty() ? profiles.getFullPathName().toRawUTF8() : folderError.c_str());
        return 1;
    }
    MyGlobals.profilesFolder = profiles.getFullPathName() + juce::File::getSeparatorString();
    MyGlobals.profileName = "Headless";
    MyGlobals.ReadSettings();
    Interpreter::BuildCodeRowIndexes();

    auto* messages = juce::MessageManager::getInstance();
    messages->setCurrentThreadAsMessageThread();

    Corvantix::ExpressionUtils::Evaluator evaluator;
    Corvantix::BuiltInScriptSource scripts;
    prepareProgram (evaluator, scripts);
    // The built-ins reach sound, MIDI and the jog device through the global
    // object's device services, as in the window program.
    evaluator.SetDeviceServices (&MyGlobals.devices);
    MyGlobals.devices.SetJog (&MyGlobals.jogDevice);
    MyGlobals.devices.Open();
    Headless::FormStandIn form;
    Headless::ApiHostStandIn apiHost;
    MyGlobals.SetUIHost (&form);
    MyGlobals.machineState.Init();
    MyGlobals.StartMotionEngine();

    int code = 0;
    {
        GlobalCommandHost host (MyGlobals);
        CommandsCls commands (host, host);
        host.SetPipeServer (&commands.GetPipeReader());
        commands.InitCommands();
        std::optional<Headless::Handlers> handlers;
        handlers.emplace (commands, host, host);
        MyApi.SetHost (&apiHost);
        MyApi.AttachCommands (&commands, &host);
        MyGlobals.startTime = juce::Time::getCurrentTime();
        MyGlobals.running.store (true);
        MyGlobals.initialised.store (true);

        std::signal (SIGTERM, stopOnSignal);
        std::signal (SIGINT, stopOnSignal);
        commands.UpdateCommandStates (0, 0);
        Refresh refresh (commands);
        // At the main form's rate: an idle instance wakes a few times a second.
        refresh.startTimer (juce::jlimit (25, 1000, MySettings.uiRefreshRate));
        std::printf ("ready\n");
        std::fflush (stdout);
        messages->runDispatchLoop();
        refresh.stopTimer();

        MyGlobals.initialised.store (false);
        MyApi.AttachCommands (nullptr, nullptr);
        MyApi.SetHost (nullptr);
        // As in the window program: the handlers leave the table before it goes.
        handlers.reset();
        commands.Shutdown();
        if (commands.GetPipeReader().isThreadRunning())
            code = 3;
    }
    MyGlobals.StopMotionEngine();
    MyGlobals.program.SetBuiltInScripts (nullptr);
    MyGlobals.devices.Close();
    evaluator.SetDeviceServices (nullptr);
    MyGlobals.SetUIHost (nullptr);
    MyGlobals.running.store (false);
    juce::MessageManager::deleteInstance();
    return code;
}
