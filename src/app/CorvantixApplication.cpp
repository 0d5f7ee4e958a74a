#include "app/CorvantixApplication.h"

#include "commands/api/ApplicationFactory.h"
#include "globals/MyGlobalsCls.h"

#include <cstdio>
#include "shell/Splash.h"
#include "app/CommandLineHandler.h"
#include "app/QuitSignalWatcher.h"
#include "app/SecondInstanceChannel.h"
#include "app/ShellLifecycle.h"
#include "app/XDisplayWatch.h"
#include "shell/x11/XEventQueueKeeper.h"

namespace
{
// The library's start entries run this application.
const bool factoryRegistered = (SetApplicationFactory (&CorvantixApplication::Create), true);
}

CorvantixApplication::CorvantixApplication() = default;
CorvantixApplication::~CorvantixApplication() = default;

bool CorvantixApplication::moreThanOneInstanceAllowed()
{
    // The framework's own rule would end a second start silently on Linux
    // (its hand-over is not built there); the per-user channel of
    // initialise keeps one instance and hands the command line over.
    return true;
}

void CorvantixApplication::initialise (const juce::String& commandLine)
{
    // A termination request during the start-up is taken once the loop runs.
    quitWatcher = std::make_unique<QuitSignalWatcher>();
    if (! MyGlobals.startedByApi.load() && forwardToRunningInstance (commandLine))
    {
        setApplicationReturnValue (0);
        quit();
        return;
    }
    // Served from before the window shows, so that no second start slips
    // past; a line handed over now is taken once the message loop runs.
    if (! MyGlobals.startedByApi.load())
        serveSecondStarts();
    // Before the first window, so that every window takes the window
    // manager's close request, even where no window manager ran yet.
    XDisplayWatch::TakeOverDisplay();
    // Events that an Xlib round trip outside the framework's handler read
    // into Xlib's queue reach the windows at once (a click's release, a
    // close request), not at the next event.
    xEventQueue = std::make_unique<XEventQueueKeeper>();
    if (commandLine.equalsIgnoreCase ("hide"))
        MyGlobals.hiddenStart.store (true);
    else if (! MyGlobals.hiddenStart.load())
    {
        Splash::ShowAtStart (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // The start-up moves the working directory to the program folder, so a
    // relative path is resolved where the operator typed it, before.
    const auto line = CommandLineHandler::ForForwarding (commandLine);
    shell = std::make_unique<ShellLifecycle>();
    shell->Startup();
    const auto reply = processCommandLine (line);
    if (reply.isNotEmpty())
        std::printf ("%s\n", reply.toRawUTF8()), std::fflush (stdout);
}

void CorvantixApplication::shutdown()
{
    quitWatcher.reset();
    if (instanceChannel != nullptr)
        instanceChannel->Stop();
    instanceChannel.reset();
    if (shell != nullptr)
        shell->Shutdown();
    shell.reset();
    xEventQueue.reset();
}

void CorvantixApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    processCommandLine (commandLine);
}

juce::String CorvantixApplication::processCommandLine (const juce::String& commandLine, bool)
{
    juce::String reply;
    if (shell != nullptr)
        CommandLineHandler (*shell).Process (commandLine, reply);
    return reply;
}

bool CorvantixApplication::forwardToRunningInstance (const juce::String& commandLine)
{
    std::string error;
    instanceSocket = SecondInstanceChannel::FindSocketPath (error);
    if (instanceSocket.empty())
    {
        MyGlobals.LogAppend ("|!No second-instance channel: " + juce::String (error), true);
        return false;
    }
    juce::String reply;
    if (! SecondInstanceChannel::Forward (instanceSocket, CommandLineHandler::ForForwarding (commandLine), reply))
        return false;
    if (reply.isNotEmpty())
        std::printf ("%s\n", reply.toRawUTF8()), std::fflush (stdout);
    return true;
}

void CorvantixApplication::serveSecondStarts()
{
    if (instanceSocket.empty())
        return;
    instanceChannel = std::make_unique<SecondInstanceChannel>();
    std::string error;
    const bool started = instanceChannel->Start (
        instanceSocket, [this] (const juce::String& line) { return takeForwarded (line); }, error);
    if (! started)
    {
        MyGlobals.LogAppend ("|!Second starts are not taken: " + juce::String (error), true);
        instanceChannel.reset();
    }
}

juce::String CorvantixApplication::takeForwarded (const juce::String& commandLine)
{
    // On the channel's thread: the message thread takes the line, this thread
    // waits a bounded time for the reply.
    struct Pending
    {
        juce::WaitableEvent done;
        juce::String reply;
    };
    auto pending = std::make_shared<Pending>();
    juce::MessageManager::callAsync ([this, pending, commandLine] {
        pending->reply = processCommandLine (commandLine);
        pending->done.signal();
    });
    if (! pending->done.wait (SecondInstanceChannel::handlerWaitMs))
        return "busy";
    return pending->reply;
}
