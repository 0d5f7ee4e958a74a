#pragma once

namespace juce
{
class JUCEApplicationBase;
}

/** What the programming interfaces need of parts that stand above the
    command table or beside it: the main window, the jog device, the
    application object and the machine's safety actions.

    The application installs its implementation in MyApi (ApiContext) when
    those parts exist. Each default answers "not done" (false, null) so that
    an interface never reports success for something that did not happen;
    the safety actions have working defaults on the machine state and the
    motion engine (ApiContext), which an implementation may replace with the
    command handlers of the machine menu.

    Unless said otherwise an operation may be called from any thread. */
class ApiHost
{
public:
    virtual ~ApiHost() = default;

    /** The main window's visible flag. */
    virtual bool IsWindowVisible() { return false; }
    /** Shows or hides the main window; called on the message thread. False without a window. */
    virtual bool SetWindowVisible (bool visible) { return false; }
    /** The main window exists. */
    virtual bool HasMainWindow() { return false; }

    /** Passes a jog request to the jog device: mode 0 stops, the nine
        velocities in the axis order X to W. False without a jog device. */
    virtual bool SetApiJog (int mode, const double velocities[9]) { return false; }

    /** The application shell is part of this build: CreateApplication gives an object. */
    virtual bool CanCreateApplication() { return false; }
    /** A new application object for the framework's main, which owns it. */
    virtual juce::JUCEApplicationBase* CreateApplication() { return nullptr; }
    /** Asks the running application to quit (the application object's quit
        request), on the calling thread. False without an application. */
    virtual bool RequestQuit() { return false; }


    /** The one-shot I2C, SPI and torch-height commands of the controller;
        0 when no controller service is installed. */
    virtual int SendI2C (int address, const void* data, int length, char* reply, int replyLength) { return 0; }
    virtual int SendSPI (int channel, int value, int count) { return 0; }
    virtual int SendSPIPin (int channel, int pin, int value, int count) { return 0; }
    virtual int SendTHC (int mode, int direction) { return 0; }
};
