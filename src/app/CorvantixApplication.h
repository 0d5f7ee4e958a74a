#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ShellLifecycle;
class QuitSignalWatcher;
class SecondInstanceChannel;
class XEventQueueKeeper;

/** The one application object: initialise shows the splash, runs the global
    start-up (which creates the main window and form) and takes the command
    line; anotherInstanceStarted takes a second start's command line;
    shutdown runs the global shut-down. The start flags it reads live in the
    global object. */
class CorvantixApplication : public juce::JUCEApplication
{
public:
    CorvantixApplication();
    ~CorvantixApplication() override;

    const juce::String getApplicationName() override { return "Corvantix Vexo"; }
    const juce::String getApplicationVersion() override { return "3001.21.1115.1"; }
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override { quit(); }

    /** The factory the library's entry points hand the framework. */
    static juce::JUCEApplicationBase* Create() { return new CorvantixApplication(); }

    /** Takes a command line by the rules of CommandLineHandler; the reply of a text command. */
    juce::String processCommandLine (const juce::String& commandLine, bool unused = false);

private:
    /** Hands the command line to a running instance; true when one took it. */
    bool forwardToRunningInstance (const juce::String& commandLine);
    void serveSecondStarts();
    juce::String takeForwarded (const juce::String& commandLine);

    std::unique_ptr<ShellLifecycle> shell;
    std::unique_ptr<SecondInstanceChannel> instanceChannel;
    std::string instanceSocket;
    std::unique_ptr<QuitSignalWatcher> quitWatcher;
    std::unique_ptr<XEventQueueKeeper> xEventQueue;
};
