#pragma once

#include "core/TextEncoding.h"

#include "core/AppServices.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace Corvantix
{
class Poly;
}

/** What the motion engine needs of the application around it and cannot take
    from the parts below it: the event expression lists, the command refresh
    timer, the host program's callbacks, the main form's status and progress
    texts, the G-code error report, the clipboard and the MDI line, the named
    texts and device commands of the comment commands, Python, the shape
    outline and the jog device.

    The global object implements it and hands it to the engine at start-up;
    without one (tests, tools) the engine uses these defaults, which do
    nothing, answer "nothing happened" and take the profile folder from the
    application services. Every operation may be called on the engine thread;
    none may wait for the message thread without a time limit. */
class MotionEngineHost
{
public:
    virtual ~MotionEngineHost() = default;

    // Event expression lists of Expr.txt.
    /** "#OnJog": the last value; a value that is not finite refuses the jog. */
    virtual double RunOnJog() { return 0.0; }
    virtual void RunOnStop() {}
    virtual void RunOnEStop() {}

    /** Lets the user interface show changed command states soon. */
    virtual void StartRefreshTimer() {}
    /** A program switched the soft limits on or off: the new value of the
        setting softLimitsIgnore (already in the control block). The
        application writes it into its settings record on its own thread. */
    virtual void SoftLimitsChanged (int32_t value) { juce::ignoreUnused (value); }
    /** The host program's line-number and idle callbacks, when set. */
    virtual void CallLineNumberCallback (int lineNumber) { juce::ignoreUnused (lineNumber); }
    virtual void CallIdleCallback() {}

    // The main form.
    virtual void SetStatusText (const juce::String& text) { juce::ignoreUnused (text); }
    /** A non-empty text fills the progress bar, an empty one empties it. */
    virtual void SetProgressText (const juce::String& text) { juce::ignoreUnused (text); }
    /** Clears the program listing's row selection. */
    virtual void ClearProgramSelection() {}
    virtual void StopwatchPrint (const juce::String& text) { juce::ignoreUnused (text); }

    /** The recorded G-code error as a display text (logged as a report), empty when none. */
    virtual std::string ReportGCodeError() { return {}; }
    virtual void OnExpressionError (const std::string& statement, const std::string& message)
    {
        Corvantix::GetAppServices().LogAddLine (Corvantix::ExternalUtf8ToJuceString ("Expression Error: " + statement + ": " + message), true);
    }

    // Comment commands that reach the desktop and other devices.
    virtual void CopyToClipboard (const juce::String& text) { juce::ignoreUnused (text); }
    /** Clears the MDI line and puts text into it (bounded wait for the message thread). */
    virtual void SetMdiText (const juce::String& text) { juce::ignoreUnused (text); }
    virtual void SetNamedText (const std::string& name, const std::string& value) { juce::ignoreUnused (name, value); }
    virtual void PostDeviceCommand (const juce::String& device, const juce::String& command) { juce::ignoreUnused (device, command); }
    /** Runs a script reference; true on success with its numeric and text result. */
    virtual bool RunPythonScript (const juce::String& script, bool onThread, double& value, juce::String& text)
    {
        juce::ignoreUnused (script, onThread, value, text);
        return false;
    }
    /** Appends a copy of every point to the global shape outline (under its read lock). */
    virtual void AppendPointsToShapes (const Corvantix::Poly& points) { juce::ignoreUnused (points); }

    virtual juce::File GetProfileFolder() { return Corvantix::GetAppServices().GetProfileFolder(); }

    // The jog device.
    /** Polls the jog inputs; true when one of them is active. */
    virtual bool JogPollInputs() { return false; }
    /** True while a device of the jog device's own (a pendant) drives the jog. */
    virtual bool JogIsDeviceSource() { return false; }
    /** True while the idle engine must poll the jog sources at a short
        interval (a jog request to settle, a pendant that is open); false lets
        it sleep until it is woken. */
    virtual bool JogNeedsPolling() { return false; }
    /** After every planner step of a jog (and while a device source is set):
        the jog device's fresh values and its time-out. */
    virtual void JogUpdate() {}
    /** A jog was ended by a stop, an emergency stop or a failure rather than
        by its source: the jog device drops the request, so that a key or
        input still held does not start the machine again at once. */
    virtual void JogInterrupted() {}
    /** The requested jog speed (units/s), rounding step and nine directions. */
    virtual void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9])
    {
        juce::ignoreUnused (limitHit);
        speed = roundStep = 0.0;
        for (int i = 0; i < 9; ++i)
            direction[i] = 0.0;
    }
};
