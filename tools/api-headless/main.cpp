// corvantix-headless [--profiles FOLDER]: see CMakeLists.txt.
#include "HeadlessHandlers.h"
#include "ApiHostStandIn.h"
#include "FormStandIn.h"

#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "commands/api/ApiContext.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/source/GMCodeTables.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstring>

/** Set by SIGTERM or SIGINT; the dispatch loop polls it. */
volatile std::sig_atomic_t headlessStopRequested = 0;

namespace
{
void stopOnSignal (int)
{
    headlessStopRequested = 1;
}

juce::File profilesFolderFrom (int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--profiles") == 0)
            return juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvantix-headless");
}

void prepareProgram (Corvantix::ExpressionUtils::Evaluator& evaluator)
{
    auto& program = MyGlobals.program;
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
        MyGlobals.machineState.UpdatePositions (&MyGlobals.program.modalState);
        if (++ticks % 5 == 0)
            commands.UpdateCommandStates (0, 0);
        if (headlessStopRequested != 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

private:
    CommandsCls& commands;
    int ticks = 0;
};
} // namespace

int main (int argc, char** argv)
{
    const auto profiles = profilesFolderFrom (argc, argv);
    profiles.getChildFile ("Headless").createDirectory();
    MyGlobals.profilesFolder = profiles.getFullPathName() + juce::File::getSeparatorString();
    MyGlobals.profileName = "Headless";
    MyGlobals.ReadSettings();
    Interpreter::BuildCodeRowIndexes();

    auto* messages = juce::MessageManager::getInstance();
    messages->setCurrentThreadAsMessageThread();

    Corvantix::ExpressionUtils::Evaluator evaluator;
    prepareProgram (evaluator);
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
        Headless::RegisterHandlers (commands);
        commands.InitCommands();
        MyApi.SetHost (&apiHost);
        MyApi.AttachCommands (&commands, &host);
        MyGlobals.startTime = juce::Time::getCurrentTime();
        MyGlobals.running.store (true);
        MyGlobals.initialised.store (true);

        std::signal (SIGTERM, stopOnSignal);
        std::signal (SIGINT, stopOnSignal);
        commands.UpdateCommandStates (0, 0);
        Refresh refresh (commands);
        refresh.startTimer (20);
        std::printf ("ready\n");
        std::fflush (stdout);
        messages->runDispatchLoop();
        refresh.stopTimer();

        MyGlobals.initialised.store (false);
        MyApi.AttachCommands (nullptr, nullptr);
        MyApi.SetHost (nullptr);
        commands.Shutdown();
        if (commands.GetPipeReader().isThreadRunning())
            code = 3;
    }
    MyGlobals.StopMotionEngine();
    MyGlobals.SetUIHost (nullptr);
    MyGlobals.running.store (false);
    juce::MessageManager::deleteInstance();
    return code;
}
