/*
 * Drives the program from start to end: the signal watcher comes first, then the optional splash,
 * then the shell, and last the command line. Command lines of this start and of later ones take
 * the same path through processCommandLine.
 */
#include "shell/app/CorvantixApplication.h"

#include "globals/MyGlobalsCls.h"
#include "shell/Splash.h"
#include "shell/app/CommandLineHandler.h"
#include "shell/app/QuitSignalWatcher.h"
#include "shell/app/ShellLifecycle.h"

CorvantixApplication::CorvantixApplication() = default;
CorvantixApplication::~CorvantixApplication() = default;

bool CorvantixApplication::moreThanOneInstanceAllowed()
{
    return MyGlobals.startedByApi.load();
}

void CorvantixApplication::initialise (const juce::String& commandLine)
{
    // A termination request during the start-up is taken once the loop runs.
    quitWatcher = std::make_unique<QuitSignalWatcher>();
    if (commandLine.equalsIgnoreCase ("hide"))
        MyGlobals.hiddenStart.store (true);
    else if (! MyGlobals.hiddenStart.load())
    {
        Splash::ShowAtStart (false);
        // Runs the message loop for 20 ms so that the splash can appear before Startup occupies
        // this thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    shell = std::make_unique<ShellLifecycle>();
    shell->Startup();
    processCommandLine (commandLine);
}

void CorvantixApplication::shutdown()
{
    quitWatcher.reset();
    if (shell != nullptr)
        shell->Shutdown();
    shell.reset();
}

void CorvantixApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    processCommandLine (commandLine);
}

void CorvantixApplication::processCommandLine (const juce::String& commandLine, bool)
{
    // Without a shell, before it is created or after shutdown, the command line is dropped.
    if (shell == nullptr)
        return;
    CommandLineHandler (*shell).Process (commandLine);
}
